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

#define DISPLAY_LINE_LIMIT 80
#define END_OF_TEXT_MARK 0x1A

/* The sixteen PC colours as ANSI foreground colours. */
static const char* const ansi_colour[16] = {
    "\033[0;30m", "\033[0;34m", "\033[0;32m", "\033[0;36m", "\033[0;31m", "\033[0;35m", "\033[0;33m", "\033[0;37m",
    "\033[1;30m", "\033[1;34m", "\033[1;32m", "\033[1;36m", "\033[1;31m", "\033[1;35m", "\033[1;33m", "\033[1;37m",
};

/* The default colour of each character class. */
enum { UPPER = 7, LOWER = 15, DIGIT = 11, STOP_OR_COMMA = 9, BRACKET = 8, OTHER = 3, HIGH = 7 };

static int colour_of(int c)
{
    if (c >= 'A' && c <= 'Z')
        return UPPER;
    if (c >= 'a' && c <= 'z')
        return LOWER;
    if (c >= '0' && c <= '9')
        return DIGIT;
    if (c >= 0x80)
        return HIGH;
    switch (c) {
    case '.':
    case ',':
        return STOP_OR_COMMA;
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return BRACKET;
    default:
        return OTHER;
    }
}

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

    if (ferror(in)) {
        perror(argv[1]);
        return 1;
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        perror("standard output");
        return 1;
    }
    return 0;
}
