/* The yardstick for colourpager's throughput: the same coloured bytes, written the plain stdio way.
 *
 *   baseline_colouriser FILE > out
 *
 * Writes what `colourpager --screen-length 0 --poll-us 0 --charset cp437 FILE` writes to
 * standard output when that is not a terminal, up to where the pager blanks the bottom row
 * and starts its press-Enter prompt: an erase-display and cursor-home, then every display
 * line of the file in the default class colours, each followed by CR LF.
 *
 * The file is read as DOS text: CR LF reads as LF and a Ctrl-Z ends the text. A display line
 * holds at most 80 characters; the character that finds it full starts the next one. A NUL
 * takes a place in its line but shows nothing. A newline at the very end starts no empty line.
 */
#include <stdio.h>

#include "colouriser_common.h"

#define DISPLAY_LINE_LIMIT 80
#define END_OF_TEXT_MARK 0x1A

/* The next character of the text, or EOF at its end. */
static int read_text_char(FILE* in)
{
    int c = getc(in);
    if (c == '\r') {
        int next = getc(in);
        if (next == '\n')
            c = '\n';
        else if (next != EOF)
            ungetc(next, in);
    }
    return c == END_OF_TEXT_MARK ? EOF : c;
}

int main(int argc, char** argv)
{
    FILE* in;
    int c;
    int places = 0; /* places taken in the current display line */
    int colour = 0; /* the colour last sent: the terminal's starts as black */

    if (argc != 2) {
        fputs("usage: baseline_colouriser FILE\n", stderr);
        return 2;
    }
    in = fopen(argv[1], "rb");
    if (in == NULL) {
        perror(argv[1]);
        return 1;
    }

    fputs("\033[2J\033[H", stdout);
    while ((c = read_text_char(in)) != EOF) {
        if (c == '\n') {
            fputs("\r\n", stdout);
            places = 0;
            continue;
        }
        if (places == DISPLAY_LINE_LIMIT) {
            fputs("\r\n", stdout);
            places = 0;
        }
        places++;
        if (c == 0)
            continue;
        /* Spaces and carriage returns show in whatever colour is in force. */
        if (c != ' ' && c != '\r' && colour_of(c) != colour) {
            colour = colour_of(c);
            fputs(ansi_colour[colour], stdout);
        }
        putc(c, stdout);
    }
    /* A last line without its newline still ends like every other. */
    if (places > 0)
        fputs("\r\n", stdout);
    return finish_run(in, argv[1]);
}
