/*
 * Reads the stat line into a buffer on the stack and picks fields by their position after the
 * process name. Numbers are formatted and parsed by hand, which keeps allocation and locale out of
 * it. Every query opens the file again, so values from separate calls may come from different
 * moments.
 */
#include "platform/proc_stat_linux.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct StatLine {
    char text[1024];
    int size = 0;
    int name_end = -1; // the last ')'
};

// "/proc/<pid>/stat" into path.
void stat_path(pid_t pid, char (&path)[32])
{
    // An unsigned value has at most 10 digits, so the path needs at most 6 + 10 + 5 characters and
    // the zero, 22 of the 32.
    char digits[16];
    int count = 0;
    // Digits come out last first: 417 is stored as 7, 1, 4 and copied backwards below. The test on
    // count gives 0 its one digit.
    for (unsigned value = static_cast<unsigned>(pid); count == 0 || value != 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    int at = 0;
    for (const char* c = "/proc/"; *c != '\0'; ++c) path[at++] = *c;
    while (count > 0) path[at++] = digits[--count];
    for (const char* c = "/stat"; *c != '\0'; ++c) path[at++] = *c;
    path[at] = '\0';
}

bool read_stat_line(pid_t pid, StatLine& line)
{
    if (pid <= 0) return false;
    char path[32];
    stat_path(pid, path);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = read(fd, line.text, sizeof line.text - 1);
    close(fd);
    if (got <= 0) return false;
    line.size = static_cast<int>(got);
    for (int i = 0; i < line.size; ++i)
        if (line.text[i] == ')') line.name_end = i;
    return line.name_end >= 0;
}

} // namespace

char proc_stat_state(pid_t pid)
{
    StatLine line;
    if (!read_stat_line(pid, line) || line.name_end + 2 >= line.size) return 0;
    return line.text[line.name_end + 2];
}

bool proc_stat_parent_and_state(pid_t pid, pid_t& parent, char& state)
{
    StatLine line;
    // In "7 (a) S 1 5" the ')' is at 4, the state at 6 and the parent starts at 8.
    if (!read_stat_line(pid, line) || line.name_end + 4 >= line.size) return false;
    state = line.text[line.name_end + 2];
    long value = 0;
    for (int i = line.name_end + 4; i < line.size && line.text[i] >= '0' && line.text[i] <= '9'; ++i)
        value = value * 10 + (line.text[i] - '0');
    parent = static_cast<pid_t>(value);
    return true;
}

unsigned long proc_stat_field(pid_t pid, int wanted)
{
    StatLine line;
    if (!read_stat_line(pid, line)) return 0;
    // The name is field 2, and the space after it starts field 3. In the line "7 (a) S 1 5", field
    // 4 is returned as 1 at the space before the 5.
    int field = 2;
    unsigned long value = 0;
    for (int i = line.name_end + 1; i < line.size; ++i) {
        if (line.text[i] == ' ') {
            if (field == wanted) return value;
            ++field;
            value = 0;
        } else if (line.text[i] >= '0' && line.text[i] <= '9') {
            value = value * 10 + static_cast<unsigned long>(line.text[i] - '0');
        }
    }
    // The line's last field has no space after it, so it is answered here.
    return field == wanted ? value : 0;
}
