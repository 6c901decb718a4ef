"""The Python module over the built library: PROBEX_LIBRARY names it and
VORTAQ_SOURCE the source tree (the samples and fixtures)."""
import os

import pytest

import probex

SOURCE = os.environ.get("VORTAQ_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def source(*parts):
    return os.path.join(SOURCE, *parts)


def test_version():
    assert probex.version() == 130101


def test_analyze_gives_streams_with_numbers():
    info = probex.analyze(source("tests", "fixtures", "containers", "mkv_ffmpeg.mkv"))
    assert info["schema"] == probex.SCHEMA
    assert info["format"] == "matroska"
    streams = info["streams"]
    assert [(s["kind"], s["codec"], s["language"]) for s in streams] == [
        ("video", "h264", "und"), ("audio", "aac", "eng"), ("audio", "ac3", "jpn"), ("subtitle", "subrip", "eng")]
    assert (streams[0]["width"], streams[0]["height"]) == (176, 144)
    assert streams[1]["sampleRate"] == 48000 and isinstance(streams[1]["channels"], int)


def test_analyze_keeps_the_path_as_given(tmp_path):
    target = source("samples", "sample.bmp")
    link = tmp_path / "日本語 name.bmp"
    link.symlink_to(os.path.abspath(target))
    info = probex.analyze(link)
    assert info["path"] == str(link)
    assert info["streams"][0]["kind"] == "image"


def test_summary_is_the_one_line_report():
    line = probex.summary(source("samples", "sample.mp4"))
    assert line.startswith("MPEG4 AVC/H.264")


@pytest.mark.parametrize("name, content", [("missing.mp4", None), ("notes.txt", b"plain text, no media")])
def test_failures_raise_with_the_library_text(tmp_path, name, content):
    path = tmp_path / name
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(probex.ProbexError) as caught:
        probex.analyze(path)
    assert str(caught.value)  # the library's own message
    assert caught.value.path == str(path)
    with pytest.raises(probex.ProbexError):
        probex.summary(path)


def test_a_path_the_record_cannot_hold():
    with pytest.raises(probex.ProbexError):
        probex.analyze("/" + "x" * 300)
