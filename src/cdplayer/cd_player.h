#pragma once
// The CD player's four operations, called by the frame's start-up and closing and by the
// Customize dialog's CD Player switch.
namespace qv {

class frame_services;

void start_cd_player(frame_services& frame);
void switch_cd_on(frame_services& frame);
void switch_cd_off(frame_services& frame);
void shut_cd_player(frame_services& frame);

}  // namespace qv
