/* A small AVR program whose images the image tests read. The tables are big enough that the
 * atmega128 image runs past 0x10000, so its HEX files need a second address segment. */
#include <avr/eeprom.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#define ROW(n) (uint8_t)((n) * 37 + 11), (uint8_t)((n) * 91 + 3), (uint8_t)((n) ^ 0x5a), (uint8_t)((n) + 200)
#define ROWS4(n) ROW(n), ROW(n + 1), ROW(n + 2), ROW(n + 3)
#define ROWS16(n) ROWS4(n), ROWS4(n + 4), ROWS4(n + 8), ROWS4(n + 12)
#define ROWS64(n) ROWS16(n), ROWS16(n + 16), ROWS16(n + 32), ROWS16(n + 48)
#define ROWS256(n) ROWS64(n), ROWS64(n + 64), ROWS64(n + 128), ROWS64(n + 192)

/* 1 KiB and 16 KiB of varied bytes; one object may hold at most 32 KiB. */
#define KIB ROWS256(0)
#define KIB16 KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB, KIB

const uint8_t table0[] PROGMEM = {KIB, KIB, KIB, KIB, KIB, KIB};
#ifdef LARGE_FLASH
/* 80 KiB more: the image ends well past 0x10000. Reached through far addresses only. */
const uint8_t table1[] PROGMEM = {KIB16};
const uint8_t table2[] PROGMEM = {KIB16};
const uint8_t table3[] PROGMEM = {KIB16};
const uint8_t table4[] PROGMEM = {KIB16};
const uint8_t table5[] PROGMEM = {KIB16, ROW(7), ROW(9), ROW(250), 1, 2, 3};
#endif

uint8_t EEMEM settings[40] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 1, 2, 3, 4, 5};
uint16_t EEMEM counter = 0xbeef;

volatile uint8_t sink;
uint8_t ram_copy[8] = {9, 8, 7, 6, 5, 4, 3, 2};

int main(void)
{
    uint16_t sum = 0;
    for (uint16_t k = 0; k < sizeof table0; ++k) {
        sum += pgm_read_byte(&table0[k]);
    }
#ifdef LARGE_FLASH
    sum += pgm_read_byte_far(pgm_get_far_address(table1) + 5);
    sum += pgm_read_byte_far(pgm_get_far_address(table2) + 100);
    sum += pgm_read_byte_far(pgm_get_far_address(table3) + 7);
    sum += pgm_read_byte_far(pgm_get_far_address(table4) + 9);
    sum += pgm_read_byte_far(pgm_get_far_address(table5) + 16390);
#endif
    sink = (uint8_t)(sum + ram_copy[sink & 7] + eeprom_read_byte(&settings[3]));
    for (;;) {
    }
}
