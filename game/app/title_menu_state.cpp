/*
 * Holds the single titleMenu object; setUpMenu fills it before the first menu pass.
 */
#include "game/app/title_menu_state.h"

TitleMenuState titleMenu;
