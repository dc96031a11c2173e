"""The vehicle files (.vcl) that the Vehicle page's properties dialog browses for in the actor
folder. The editor reads a vehicle file's first 19 tokens: 7 numbers, an integer, 6 numbers, 2
words and 2 numbers that only the game uses, then the name of the vehicle's model file."""
from .common import data_dir, write_expected, write_text


def vehicle_text(numbers, count, more, words, last, model):
    """A vehicle file as the game's tools write it: the values the editor skips, then the model."""
    return ("%s\t// handling\n%d\t// gears\n%s\t// suspension\n%s %s\n%s\n%s\t// model\n"
            "0\t// no further parts\n" % (" ".join(numbers), count, " ".join(more), words[0],
                                          words[1], " ".join(last), model))


def generate(root):
    folder = data_dir(root, "actor")
    # The default file of a vehicle read or pasted without one of its own.
    path = folder / "black2seater.vcl"
    write_text(path, vehicle_text(["1.5", "0.8", "2", "3", "4", "5", "6.25"], 4,
                                  ["0.1", "0.2", "0.3", "0.4", "0.5", "0.6"], ("Sedan", "RearDrive"),
                                  ["900", "1.2"], "crate_parts.qob"), crlf=True)
    write_expected(path, {"model": "crate_parts.qob"})
    # Blanks and a line end of its own between the tokens: only the token count matters.
    path = folder / "hmv.vcl"
    write_text(path, vehicle_text(["2", "1", "2", "3", "4", "5", "6"], 5,
                                  ["1", "1", "1", "1", "1", "1"], ("Utility", "AllWheel"),
                                  ["2400", "3.5"], "box.qob"))
    write_expected(path, {"model": "box.qob"})
