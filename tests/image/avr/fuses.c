/* Fuse, lock and signature bytes linked beside program.c, so that an ELF file carries the
 * .fuse, .lock and .signature sections as well as .text, .data and .eeprom. */
#include <avr/io.h>
#include <avr/fuse.h>
#include <avr/lock.h>
#include <avr/signature.h>

#if FUSE_MEMORY_SIZE == 3
FUSES = {.low = 0xE4, .high = 0x99, .extended = 0xFD};
#else
FUSES = {.low = 0xE4, .high = 0x99};
#endif

LOCKBITS = 0xFC;
