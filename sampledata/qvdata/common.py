"""Helpers shared by the generator modules."""
import json
import pathlib


def data_dir(root, *parts):
    """The folder root/data/<parts>, created on demand."""
    path = pathlib.Path(root, "data", *parts)
    path.mkdir(parents=True, exist_ok=True)
    return path


def write_text(path, text, crlf=False):
    """Writes Windows-1252 text; game files made on Windows end their lines with CRLF."""
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    if crlf:
        text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    path.write_bytes(text.encode("cp1252"))


def write_bytes(path, data):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def write_expected(path, values):
    """The values a reader must find in a file, beside it as <file>.expected.json."""
    path = pathlib.Path(path)
    pathlib.Path(str(path) + ".expected.json").write_text(json.dumps(values, indent=1, sort_keys=True))
