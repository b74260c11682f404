/*
 * Defines the objects that the header declares, with static storage.
 */
#include "reader_and_buffers.h"

D88Reader imageReader;
std::uint8_t primaryBuffer[AREA_BUFFER_SIZE];
std::uint8_t secondaryBuffer[AREA_BUFFER_SIZE];
