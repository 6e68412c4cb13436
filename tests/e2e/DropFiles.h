// Drop files the end-to-end tests hand a door, as a BBS writes them.
#pragma once

#include <string>

namespace e2e {

// The short DOOR.SYS of an ANSI caller with 24 lines, as a BBS writes it for
// a stdio door (the port says COM1: for a telnet caller too).
inline const std::string AnsiCallerDoorSys = [] {
    std::string text;
    for (const char* line :
         {"COM1:",    "38400",        "8",          "1",        "38400",    "Y",      "Y",       "N",
          "N",        "Ada Lovelace", "London, UK", "555-0100", "555-0101", "SECRET", "100",     "12",
          "12/24/26", "3600",         "60",         "GR",       "24",       "N",      "ABCDEFG", "1",
          "12/31/99", "42",           "Z",          "10",       "20",       "0",      "9999"})
        text += std::string{line} + "\r\n";
    return text;
}();

} // namespace e2e
