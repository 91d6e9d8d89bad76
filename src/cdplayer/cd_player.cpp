#include "cdplayer/cd_player.h"

#include "frame/mdi_main.h"

namespace qv {

// The player window and its device arrive with the Audio menu; until then the switch only
// records cd_on, which the Customize dialog stores.
void start_cd_player(MDImain&) {}
void switch_cd_on(MDImain&) {}
void switch_cd_off(MDImain&) {}
void shut_cd_player(MDImain&) {}

}  // namespace qv
