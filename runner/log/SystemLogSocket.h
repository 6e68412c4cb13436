// The system log, reached on its socket without ever blocking: a system
// logger that has stalled (its queue full) or is not there at all costs a
// session no more than the time it is given.
#pragma once

#include <cstddef>
#include <string_view>

#include "runner/log/LogFile.h"

namespace colourpager {

// The room a message leaves for what the system log puts in front of it:
// the priority, the time, the name and the process id
// (`<14>Jan  4 23:52:13 colourpager[4194304]: `, 42 bytes), with some to
// spare, so that the whole message stays within LogLineLimit.
inline constexpr size_t SystemLogHeaderRoom = 64;

// Sends one message under colourpager's name and process id at the priority
// (facility and level together, as syslog(3) takes them), waiting for room
// at the place until the end given; a stop signal ends that wait.
LogWriteResult SendToSystemLog(int priority, std::string_view text, Clock::time_point end,
                               WaitPlace& place = OutsideSessionPlace());

} // namespace colourpager
