#pragma once
// The CD player's four operations, called by the frame's start-up and closing and by the
// Customize dialog's CD Player switch.
namespace qv {

class MDImain;

void start_cd_player(MDImain& frame);
void switch_cd_on(MDImain& frame);
void switch_cd_off(MDImain& frame);
void shut_cd_player(MDImain& frame);

}  // namespace qv
