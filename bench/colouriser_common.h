/* What the three C colourisers share: the default colour of each character class, the
 * sixteen PC colours as ANSI texts, and the checks at the end of a run. */
#ifndef COLOURISER_COMMON_H
#define COLOURISER_COMMON_H

#include <stdio.h>

/* The sixteen PC colours as ANSI foreground colours, each COLOUR_LENGTH bytes long. */
static const char* const ansi_colour[16] = {
    "\033[0;30m", "\033[0;34m", "\033[0;32m", "\033[0;36m", "\033[0;31m", "\033[0;35m", "\033[0;33m", "\033[0;37m",
    "\033[1;30m", "\033[1;34m", "\033[1;32m", "\033[1;36m", "\033[1;31m", "\033[1;35m", "\033[1;33m", "\033[1;37m",
};
#define COLOUR_LENGTH 7

/* The default colour of each character class. */
enum { UPPER = 7, LOWER = 15, DIGIT = 11, STOP_OR_COMMA = 9, BRACKET = 8, OTHER = 3, HIGH = 7 };

/* The default colour of a character's class (spaces and CRs take none: the caller's rule). */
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

/* The run's exit status: 1, with the problem named, when reading the file or writing the
 * output failed. */
static int finish_run(FILE* in, const char* name)
{
    if (ferror(in)) {
        perror(name);
        return 1;
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        perror("standard output");
        return 1;
    }
    return 0;
}

#endif
