/*
 * Defines the zero-initialized placeholder sample and instrument records.
 */
#include "module/song.h"

Sample empty_sample;
Instrument empty_instrument;
