/* Checks, on the emulated handheld, what the device program relies on, one
 * "name=value" a line on standard output:
 *   fb=WxHxBPP       the framebuffer after asking for the handheld's mode,
 *                    320x240 at 16 bits per pixel
 *   rgb=...          its pixel layout (offset/length of red, green, blue)
 *   shell=...        what `/bin/sh -c 'echo ok'` printed
 *   float=...        a computation in (emulated or software) floating point
 *   pipe2=...        "ok", or the error pipe2 (Linux 2.6.27) failed with
 *   pipe=...         the same for pipe, which every kernel has
 * The exit status is 0 when the screen, the shell and pipe worked.
 *
 *   machine_check [FRAMEBUFFER]
 *
 * Built with the device toolchain (release 1, no FPU, static), it also
 * shows that the machine runs such programs. pipe2 is called directly, not
 * through the C library, which falls back to pipe where pipe2 is missing. */
#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

static int check_screen(const char* path)
{
    struct fb_var_screeninfo mode;
    int fd = open(path, O_RDWR);
    if (fd < 0 || ioctl(fd, FBIOGET_VSCREENINFO, &mode) != 0)
    {
        printf("fb=%s\n", strerror(errno));
        if (fd >= 0)
            close(fd);
        return 0;
    }
    /* The progressive 320x240 mode of /etc/fb.modes. */
    mode.xres = mode.xres_virtual = 320;
    mode.yres = mode.yres_virtual = 240;
    mode.xoffset = mode.yoffset = 0;
    mode.bits_per_pixel = 16;
    mode.pixclock = 156250;
    mode.left_margin = 16;
    mode.right_margin = 16;
    mode.upper_margin = 8;
    mode.lower_margin = 8;
    mode.hsync_len = 32;
    mode.vsync_len = 4;
    mode.vmode = FB_VMODE_NONINTERLACED;
    mode.activate = FB_ACTIVATE_NOW;
    if (ioctl(fd, FBIOPUT_VSCREENINFO, &mode) != 0 || ioctl(fd, FBIOGET_VSCREENINFO, &mode) != 0)
    {
        printf("fb=%s\n", strerror(errno));
        close(fd);
        return 0;
    }
    close(fd);
    printf("fb=%ux%ux%u\nrgb=%u/%u,%u/%u,%u/%u\n", mode.xres, mode.yres, mode.bits_per_pixel,
           mode.red.offset, mode.red.length, mode.green.offset, mode.green.length, mode.blue.offset,
           mode.blue.length);
    return mode.xres == 320 && mode.yres == 240 && mode.bits_per_pixel == 16;
}

static int check_shell(void)
{
    char line[64] = "";
    FILE* out = popen("/bin/sh -c 'echo ok'", "r");
    if (out == NULL)
    {
        printf("shell=%s\n", strerror(errno));
        return 0;
    }
    if (fgets(line, sizeof line, out) == NULL)
        line[0] = '\0';
    line[strcspn(line, "\n")] = '\0';
    int status = pclose(out);
    printf("shell=%s status=%d\n", line, status);
    return strcmp(line, "ok") == 0 && status == 0;
}

static int report_pipe(const char* name, long result)
{
    printf("%s=%s\n", name, result == 0 ? "ok" : strerror(errno));
    return result == 0;
}

int main(int argc, char** argv)
{
    int ok = check_screen(argc > 1 ? argv[1] : "/dev/fb0");
    ok &= check_shell();
    /* volatile: computed at run time, not by the compiler. */
    volatile double third = 1.0 / 3.0;
    printf("float=%.6f\n", third * 3.5);
    int fds[2];
    if (report_pipe("pipe2", syscall(SYS_pipe2, fds, O_CLOEXEC)) == 1)
    {
        close(fds[0]);
        close(fds[1]);
    }
    ok &= report_pipe("pipe", pipe(fds));
    return ok ? 0 : 1;
}
