"""probex from Python: the analysis of a media file as a dict, through the
library's C exports (ctypes; nothing to compile).

    >>> import probex
    >>> info = probex.analyze("movie.mkv")
    >>> [(s["kind"], s.get("codec"), s.get("language")) for s in info["streams"]]
    [('video', 'h264', 'und'), ('audio', 'aac', 'jpn')]
    >>> probex.summary("movie.mkv")
    'Matroska AVC/H.264 High@4.1 1920x1080 ...'

The library is looked for beside this module, then at $PROBEX_LIBRARY, then
in the usual library paths; FORMAT.INI beside the library, at
$PROBEX_TEMPLATES, or in the installed data folders.
"""
import ctypes
import ctypes.util
import json
import os
import threading

__all__ = ["analyze", "summary", "version", "ProbexError", "SCHEMA"]

# The "schema" number of analyze()'s dict that this module was written for.
SCHEMA = 1

_PATH_UNITS = 256
_RECORD_BYTES = 13888
_FORMAT_ID_OFFSET = 512
_ERROR_OFFSET = 548
_ERROR_BYTES = 512
_UNKNOWN = 1
_UNOPENABLE = 2
_DATA_FOLDERS = ("/usr/local/share/vortaq", "/usr/share/vortaq")


class ProbexError(Exception):
    """The library could not analyse the file; the message is its own text."""

    def __init__(self, message, path, format_id):
        super().__init__(message)
        self.path = path
        self.format_id = format_id


class _Library:
    def __init__(self):
        self.dll = self._load()
        d = self.dll
        d.GetDllVersion.restype = ctypes.c_int32
        d.GetDllVersion.argtypes = []
        d.SetPath.restype = ctypes.c_int32
        d.SetPath.argtypes = [ctypes.c_void_p]
        d.GetFileInfoJson.restype = ctypes.c_int32
        d.GetFileInfoJson.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32]
        d.ConvertOneLen.restype = ctypes.c_int32
        d.ConvertOneLen.argtypes = [ctypes.c_void_p]
        d.ConvertOne.restype = None
        d.ConvertOne.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        self.lock = threading.Lock()
        templates = self._templates()
        if templates:
            d.SetPath(_utf16(templates.rstrip("/") + "/"))

    @staticmethod
    def _load():
        here = os.path.dirname(os.path.abspath(__file__))
        candidates = [os.path.join(here, "libprobex.so")]
        if os.environ.get("PROBEX_LIBRARY"):
            candidates.insert(0, os.environ["PROBEX_LIBRARY"])
        found = ctypes.util.find_library("probex")
        candidates += [found] if found else []
        candidates += ["libprobex.so.1", "libprobex.so", "/usr/local/lib/vortaq/libprobex.so.1",
                       "/usr/lib/vortaq/libprobex.so.1"]
        errors = []
        for candidate in candidates:
            if os.path.sep in candidate and not os.path.exists(candidate):
                continue
            try:
                return ctypes.CDLL(candidate)
            except OSError as e:
                errors.append(str(e))
        raise OSError("libprobex not found (set PROBEX_LIBRARY): " + "; ".join(errors))

    def _templates(self):
        folders = []
        if os.environ.get("PROBEX_TEMPLATES"):
            folders.append(os.environ["PROBEX_TEMPLATES"])
        name = getattr(self.dll, "_name", "")
        if name and os.path.sep in name:
            folders.append(os.path.dirname(os.path.realpath(name)))
            folders.append(os.path.join(os.path.dirname(os.path.realpath(name)), "..", "..", "share", "vortaq"))
        folders += list(_DATA_FOLDERS)
        for folder in folders:
            if os.path.exists(os.path.join(folder, "FORMAT.INI")):
                return os.path.abspath(folder)
        return None


_library = None
_library_lock = threading.Lock()


def _lib():
    global _library
    with _library_lock:
        if _library is None:
            _library = _Library()
        return _library


def _utf16(text):
    return ctypes.create_string_buffer(text.encode("utf-16-le") + b"\0\0")


def _record(path):
    path = os.fspath(path)
    units = path.encode("utf-16-le", "surrogatepass")
    if len(units) // 2 >= _PATH_UNITS:
        raise ProbexError("path too long for the library (%d UTF-16 units)" % (len(units) // 2), path, _UNOPENABLE)
    record = ctypes.create_string_buffer(_RECORD_BYTES)
    ctypes.memmove(record, units, len(units))
    return record


def _run(path):
    """The record and the parsed JSON of one analysis."""
    lib = _lib()
    record = _record(path)
    size = 64 * 1024
    while True:
        out = ctypes.create_string_buffer(size)
        needed = lib.dll.GetFileInfoJson(record, out, size)
        if needed <= 0:
            raise MemoryError("probex ran out of memory")
        if needed <= size:
            return record, json.loads(out.value.decode("utf-8"))
        size = needed


def _check(record, data, path):
    if data.get("errorText"):
        raise ProbexError(data["errorText"], os.fspath(path), data.get("formatId"))
    # No known format: the library names it so in the format label.
    if data.get("formatId") == _UNKNOWN:
        raise ProbexError(data.get("formatName") or "unknown format", os.fspath(path), _UNKNOWN)


def analyze(path):
    """The whole analysis of path as a dict (see the README's JSON schema).

    Raises ProbexError with the library's text when the file cannot be
    opened or is no media file the library knows."""
    record, data = _run(path)
    _check(record, data, path)
    data["path"] = os.fspath(path)
    return data


def summary(path):
    """The one-line summary that `probex --one` prints."""
    record, data = _run(path)
    _check(record, data, path)
    lib = _lib().dll
    length = lib.ConvertOneLen(record)
    out = ctypes.create_string_buffer(max(length, 1))
    lib.ConvertOne(record, out)
    return out.value.decode("cp932", "replace")


def version():
    """The library's version number (130101)."""
    return _lib().dll.GetDllVersion()
