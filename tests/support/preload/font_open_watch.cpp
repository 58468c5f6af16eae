// Preloaded into a program under test: every font file it opens and every
// font folder it lists is written, one path a line, to the file named by
// ZOV_FONT_OPEN_LOG. Calls pass on to the C library unchanged.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool ends_with(const char *s, size_t n, const char *tail)
{
    // The length test comes first: for a path shorter than the tail, s + n - t would point before
    // its start. Case is ignored, so "A.TTF" matches ".ttf".
    const size_t t = std::strlen(tail);
    return n >= t && strcasecmp(s + n - t, tail) == 0;
}

bool is_font_file(const char *path)
{
    // ".pcf.gz" is listed whole because ".gz" alone would match compressed files of other kinds.
    static const char *const suffixes[] = {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".woff",
                                           ".woff2", ".pcf", ".pcf.gz", ".bdf", ".dfont"};
    const size_t n = std::strlen(path);
    for (const char *s : suffixes)
        if (ends_with(path, n, s))
            return true;
    return false;
}

// fontconfig's own configuration folders hold no font.
bool is_font_folder(const char *path)
{
    return std::strstr(path, "/fonts") && std::strncmp(path, "/etc/fonts", 10) != 0;
}

// RTLD_NEXT looks past this library to the next definition of the name. Calling open by its plain
// name would enter the hook below again.
template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Written with the system calls themselves, so that no hooked call and no
// buffered stream is involved.
void note(const char *path)
{
    const char *log = getenv("ZOV_FONT_OPEN_LOG");
    if (!log || !*log || !path)
        return;
    static auto real_open = next<int (*)(const char *, int, ...)>("open");
    // O_APPEND puts each write at the file's current end, so several processes can share one log.
    // O_CLOEXEC keeps the descriptor out of programs the process goes on to execute.
    const int fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const size_t n = std::strlen(path);
    // The line feed follows only a path written in full. (void)! discards a result that the C
    // library may mark as one to be checked.
    if (write(fd, path, n) == static_cast<ssize_t>(n))
        (void)!write(fd, "\n", 1);
    close(fd);
}

void note_file(const char *path)
{
    if (path && is_font_file(path))
        note(path);
}

// The caller passes a mode only with O_CREAT or O_TMPFILE; reading one that isn't there is
// undefined. O_TMPFILE shares bits with O_DIRECTORY, so the whole value is compared: a plain
// O_DIRECTORY open has no mode.
mode_t mode_of(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}

extern "C" {

// The path is noted before the real call, so an open that fails is logged too. Where the caller
// gave no mode, the 0 passed on is ignored.
int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    note_file(path);
    static auto real = next<int (*)(const char *, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    note_file(path);
    static auto real = next<int (*)(const char *, int, ...)>("open64");
    return real(path, flags, mode);
}

// A path relative to dir is logged as given, without the folder it starts from.
int openat(int dir, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    note_file(path);
    static auto real = next<int (*)(int, const char *, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    note_file(path);
    static auto real = next<int (*)(int, const char *, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}

// With fortified headers, glibc turns some two-argument open calls into this function, so hooking
// open alone would miss them. It has no mode, as those calls may not create files.
int __open_2(const char *path, int flags)
{
    note_file(path);
    static auto real = next<int (*)(const char *, int)>("__open_2");
    return real(path, flags);
}

int __open64_2(const char *path, int flags)
{
    note_file(path);
    static auto real = next<int (*)(const char *, int)>("__open64_2");
    return real(path, flags);
}

// fopen needs its own hook: glibc opens the file internally, without passing through the exported
// open.
FILE *fopen(const char *path, const char *mode)
{
    note_file(path);
    static auto real = next<FILE *(*)(const char *, const char *)>("fopen");
    return real(path, mode);
}

FILE *fopen64(const char *path, const char *mode)
{
    note_file(path);
    static auto real = next<FILE *(*)(const char *, const char *)>("fopen64");
    return real(path, mode);
}

// Only the folder is noted here; a font in it is logged when it is itself opened.
DIR *opendir(const char *path)
{
    if (is_font_folder(path))
        note(path);
    static auto real = next<DIR *(*)(const char *)>("opendir");
    return real(path);
}

}
