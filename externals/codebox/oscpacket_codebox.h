// "oscpacket.codebox": shows the last OSC bundle it was given as a JSON
// dictionary, one entry per address with its values.
#pragma once

void oscpacket_codebox_initclass();
