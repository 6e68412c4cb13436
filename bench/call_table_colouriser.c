/* The ceiling for colourpager's throughput: the bytes fwrite_colouriser writes, made through
 * the calls colourpager's display module makes for them, each served as cheaply as plain C
 * serves it.
 *
 *   call_table_colouriser FILE > out
 *
 * The module shows a file through a table of host operations, and makes the same calls for
 * every byte whatever host serves them: a character read, a one-character text appended to
 * the display line, a test for the file's end; then, line by line, the line's length, a
 * character sent per byte and a print per colour change and per line end. This program makes
 * exactly those calls, through a table of function pointers as the module does, from a loop
 * shaped as the module's is, to operations that do nothing but their job: text-mode reading
 * 256 KB at a time, the display line's end kept, output built in a 1 MB buffer with LF as
 * CR LF and a cursor-home after the erase-display. What it reaches is what any host of the
 * module can reach at best; what colourpager reaches beyond its own work is measured against
 * it. Its output is fwrite_colouriser's, byte for byte; on a text of 65,536 lines or more it
 * leaves out the More prompt the module shows every 65,536 lines at a screen length of 0.
 */
#define _GNU_SOURCE
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "colouriser_common.h"

#define DISPLAY_LINE_LIMIT 80
#define READ_SIZE (256 * 1024)
#define WRITE_SIZE (1024 * 1024)
/* Room the output must have before a call that adds to it: a print is at most this long. */
#define MOST_PER_CALL 64
#define CTRL_Z 0x1A

typedef void (*procedure)(void);

enum {
    SLOT_READ_CHAR = 18,
    SLOT_PUT_CHAR = 23,
    SLOT_PRINT = 27,
    SLOT_AT_END = 38,
    SLOT_APPEND = 92,
    SLOT_LENGTH = 105
};

static procedure call_table[256];

/* ---- the host's side: the operations, as cheap as they come ---- */

static FILE* file;
static unsigned char input[READ_SIZE + 1];
static const unsigned char* next_byte;
static const unsigned char* end_byte;
static int input_ended; /* the file's last read, or a Ctrl-Z, is behind us */
static int held_cr;     /* a CR at the end of a read, kept for the next read to judge */

static char output[WRITE_SIZE];
static char* out = output;

/* The display line the module builds, and its length, kept as it grows. */
static const char* tracked_text;
static size_t tracked_length;

/* Reads the next block in text mode: CR LF becomes LF, and a Ctrl-Z ends the text. False at
 * the end. */
static int refill(void)
{
    size_t count;
    size_t kept = 0;
    unsigned char* to;
    const unsigned char* from;
    const unsigned char* last;
    if (input_ended)
        return 0;
    if (held_cr) {
        input[0] = '\r';
        kept = 1;
        held_cr = 0;
    }
    count = fread(input + kept, 1, READ_SIZE - kept, file);
    if (count == 0)
        input_ended = 1;
    count += kept;
    to = input;
    from = input;
    last = input + count;
    while (from < last) {
        const unsigned char c = *from++;
        if (c == CTRL_Z) {
            input_ended = 1;
            break;
        }
        if (c == '\r') {
            if (from == last && !input_ended) {
                held_cr = 1;
                break;
            }
            if (from < last && *from == '\n')
                continue;
        }
        *to++ = c;
    }
    next_byte = input;
    end_byte = to;
    return to != input || (!input_ended && held_cr && refill());
}

static short serve_read_char(void* handle)
{
    (void)handle;
    if (next_byte == end_byte && !refill())
        return 0;
    return *next_byte++;
}

static short serve_at_end(void* handle)
{
    (void)handle;
    return next_byte == end_byte && !refill();
}

static void make_room(void)
{
    if (out > output + WRITE_SIZE - MOST_PER_CALL) {
        fwrite(output, 1, (size_t)(out - output), stdout);
        out = output;
    }
}

static void serve_put_char(short byte)
{
    make_room();
    if ((unsigned char)byte == '\n')
        *out++ = '\r';
    *out++ = (char)byte;
}

/* Fixed texts only, which is all this loop prints: a "%" would be a format. */
static void serve_print(const char* format, ...)
{
    const char* stop = strchrnul(format, '%');
    const size_t length = (size_t)(stop - format);
    size_t i;
    make_room();
    if (*stop != '\0')
        return;
    for (i = 0; i < length; ++i) {
        if (format[i] == '\n')
            *out++ = '\r';
        *out++ = format[i];
    }
    if (length == 4 && memcmp(format, "\033[2J", 4) == 0) {
        memcpy(out, "\033[H", 3);
        out += 3;
    }
}

static void serve_append(char* destination, const char* source, short count)
{
    if (count == 1 && destination == tracked_text && destination[tracked_length] == '\0') {
        if (source[0] != '\0') {
            destination[tracked_length] = source[0];
            destination[++tracked_length] = '\0';
        }
        return;
    }
    strncat(destination, source, (size_t)count);
    tracked_text = destination;
    tracked_length = strlen(destination);
}

static unsigned short serve_length(const char* text)
{
    return (unsigned short)(text == tracked_text && text[tracked_length] == '\0' ? tracked_length : strlen(text));
}

/* ---- the module's side: its calls, in its order ---- */

#define READ_CHAR(f) (((short (*)(void*))call_table[SLOT_READ_CHAR])(f))
#define AT_END(f) (((short (*)(void*))call_table[SLOT_AT_END])(f))
#define PUT_CHAR(c) (((void (*)(short))call_table[SLOT_PUT_CHAR])(c))
#define PRINT(text) (((void (*)(const char*, ...))call_table[SLOT_PRINT])(text))
#define APPEND(d, s, n) (((void (*)(char*, const char*, short))call_table[SLOT_APPEND])(d, s, n))
#define LENGTH(t) (((unsigned short (*)(const char*))call_table[SLOT_LENGTH])(t))

enum { NO_COLOUR = -1 };

static int character_colour[256];

static void fill_character_colours(void)
{
    int c;
    for (c = 0; c < 256; ++c)
        character_colour[c] = colour_of(c);
    character_colour[' '] = character_colour['\r'] = NO_COLOUR;
}

static char line[DISPLAY_LINE_LIMIT + 1];
static char placed[2];
static int held = -1; /* the character that found the previous line full */
static int current_colour;

/* Places the character, or holds it when the line is full; whether the line goes on. */
static int place(int* places_left, unsigned char character, void* handle)
{
    if (*places_left <= 0) {
        held = character;
        return 0;
    }
    --*places_left;
    placed[0] = (char)character;
    placed[1] = '\0';
    APPEND(line, placed, 1);
    return !AT_END(handle);
}

static void read_line(void* handle)
{
    int places_left = DISPLAY_LINE_LIMIT;
    line[0] = '\0';
    tracked_text = line;
    tracked_length = 0;
    if (held >= 0) {
        const unsigned char character = (unsigned char)held;
        held = -1;
        if (!place(&places_left, character, handle))
            return;
    }
    for (;;) {
        const unsigned char character = (unsigned char)READ_CHAR(handle);
        if (character == '\n' || !place(&places_left, character, handle))
            return;
    }
}

static void show_line(void)
{
    const unsigned short length = LENGTH(line);
    unsigned short i;
    for (i = 0; i < length; ++i) {
        const unsigned char character = (unsigned char)line[i];
        const int colour = character_colour[character];
        if (colour != NO_COLOUR && colour != current_colour) {
            PRINT(ansi_colour[colour]);
            current_colour = colour;
        }
        PUT_CHAR(character);
    }
    PRINT("\n");
}

int main(int argc, char** argv)
{
    void* const handle = &file;
    if (argc != 2) {
        fputs("usage: call_table_colouriser FILE\n", stderr);
        return 2;
    }
    file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    setvbuf(file, NULL, _IONBF, 0);
    call_table[SLOT_READ_CHAR] = (procedure)serve_read_char;
    call_table[SLOT_AT_END] = (procedure)serve_at_end;
    call_table[SLOT_PUT_CHAR] = (procedure)serve_put_char;
    call_table[SLOT_PRINT] = (procedure)serve_print;
    call_table[SLOT_APPEND] = (procedure)serve_append;
    call_table[SLOT_LENGTH] = (procedure)serve_length;
    fill_character_colours();
    next_byte = end_byte = input;

    PRINT("\033[2J");
    while (!AT_END(handle) || held >= 0) {
        read_line(handle);
        show_line();
    }
    fwrite(output, 1, (size_t)(out - output), stdout);
    return finish_run(file, argv[1]);
}
