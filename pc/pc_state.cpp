/*
 * Gives the one shared machine state its storage, at its defaults.
 */
#include "pc/pc_state.h"

PcState pc;
