"""The few things the wine window test asks of the X server, through libX11
with ctypes: find a top-level window by its title, read the title, take a
picture of the window as a PNG file, move the pointer over it, and ask the
window to close as a window manager would (WM_DELETE_WINDOW)."""

import ctypes
import ctypes.util
import struct
import zlib

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                   Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XWarpPointer.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_uint, ctypes.c_int, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

IS_VIEWABLE = 2
Z_PIXMAP = 2
CLIENT_MESSAGE = 33

# Windows come and go while the test looks (wine's own, a program ending): a
# window that vanished between XQueryTree and the next request answers
# BadWindow, which the calls below take as "no title", "not viewable". Xlib's
# default handler would end the test instead.
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = X_ERROR_HANDLER(lambda display, error: 0)
x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
x11.XSetErrorHandler(_ignore_errors)


class Display:
    def __init__(self, name):
        self.handle = x11.XOpenDisplay(name.encode())
        if not self.handle:
            raise RuntimeError("cannot open display " + name)
        self.root = x11.XDefaultRootWindow(self.handle)

    def close(self):
        x11.XCloseDisplay(self.handle)

    def atom(self, name):
        return x11.XInternAtom(self.handle, name.encode(), 0)

    def title(self, window):
        """The window's _NET_WM_NAME (UTF-8), or "" when it has none."""
        kind, fmt, count, after = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if x11.XGetWindowProperty(self.handle, window, self.atom("_NET_WM_NAME"), 0, 4096, 0,
                                  self.atom("UTF8_STRING"), ctypes.byref(kind), ctypes.byref(fmt),
                                  ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
            return ""
        text = bytes(data[:count.value]).decode("utf-8", "replace")
        x11.XFree(data)
        return text

    def attributes(self, window):
        """The window's attributes; all zero (not viewable) for a window that is gone."""
        attributes = XWindowAttributes()
        x11.XGetWindowAttributes(self.handle, window, ctypes.byref(attributes))
        return attributes

    def top_level_windows(self):
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        x11.XQueryTree(self.handle, self.root, ctypes.byref(root), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        windows = [children[i] for i in range(count.value)]
        if children:
            x11.XFree(children)
        return windows

    def shown_windows(self):
        """(window, title) of every viewable top-level window with a title."""
        found = []
        for window in self.top_level_windows():
            title = self.title(window)
            if title and self.attributes(window).map_state == IS_VIEWABLE:
                found.append((window, title))
        return found

    def pixels(self, window):
        """(width, height, rows): the window's picture as rows of RGB bytes."""
        attributes = self.attributes(window)
        width, height = attributes.width, attributes.height
        image = x11.XGetImage(self.handle, window, 0, 0, width, height, 0xFFFFFFFF, Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        picture = image.contents
        if picture.bits_per_pixel != 32:
            raise RuntimeError("expected a 32-bit visual, got %d bits" % picture.bits_per_pixel)
        stride = picture.bytes_per_line
        raw = bytes(picture.data[:stride * height])
        rows = []
        for y in range(height):
            line = raw[y * stride:y * stride + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]  # BGRX -> RGB
            rows.append(bytes(rgb))
        # What XDestroyImage (a macro) does for an image XGetImage made.
        x11.XFree(picture.data)
        x11.XFree(image)
        return width, height, rows

    def save_png(self, window, path):
        width, height, rows = self.pixels(window)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows), 9)) + chunk(b"IEND", b""))

    def move_pointer(self, window, x, y):
        """Moves the real pointer, as a user's mouse does: a program under
        wine takes no notice of motion events sent to it."""
        x11.XWarpPointer(self.handle, 0, window, 0, 0, 0, 0, x, y)
        x11.XFlush(self.handle)

    def ask_to_close(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(self.handle, window, 0, 0, ctypes.byref(event))
        x11.XSync(self.handle, 0)
