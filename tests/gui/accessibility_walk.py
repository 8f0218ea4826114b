"""Walks the program's accessibility tree through AT-SPI and types at it.

Run by accessibility_test.sh with the program started on DISPLAY in the
folder given as the argument.
"""
import os
import subprocess
import sys
import threading
import time

import pyatspi

DATE_FORM = "DD-MM-RRRR"
BROWSE = "Alt+↓: przeglądaj pliki"

# What a screen reader must be able to tell apart: (role, name, description).
EXPECTED_MAIN = [
    ("text", "Opis programu", None),
    ("text", "1) plik faktur KORVAN:", BROWSE),
    ("text", "3) zbiór wynikowy (plik CSV):", BROWSE),
    ("text", "2) zakres dat dokumentów do eksportu: od", DATE_FORM),
    ("text", "2) zakres dat dokumentów do eksportu: do", DATE_FORM),
    ("push button", "Przeglądaj…", "Przeglądaj… (Alt+↓)"),
    ("push button", "pomoc", None),
    ("push button", "EKSPORTUJ!", None),
    ("check box", "4) sortuj kontrahentów alfabetycznie (niezaznaczenie pozostawia "
                  "klientów w szyku chronologicznym)", None),
]
# Controls a user can reach or act on; none may be nameless.
NAMED_ROLES = {"text", "push button", "check box", "image"}

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(find, what, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    shown = [(n.name, [c.name for c in nodes(n) if c.getRoleName() == "label"])
             for n in nodes(program()) if n.getRoleName() in ("frame", "dialog", "alert")]
    print(f"FAILED: no {what} (windows: {shown})", flush=True)
    sys.exit(1)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == "korvan2csv":
            return application
    return None


def nodes(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))


def window_named(part):
    def find():
        for node in nodes(program()):
            if node.getRoleName() in ("frame", "dialog", "alert", "window") and part in node.name:
                return node
        return None
    return find


def focused():
    for node in nodes(program()):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "120", *names], check=True)
    time.sleep(0.5)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "120", text], check=True)
    time.sleep(0.5)


def paste(text):
    subprocess.run(["xclip", "-selection", "clipboard"], input=text, text=True, check=True)
    keys("ctrl+v")


def activate(title):
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                            check=True, capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    time.sleep(0.5)


def check_named(window, expected):
    seen = [(n.getRoleName(), n.name, n.description) for n in nodes(window)]
    for role, name, description in expected:
        matches = [s for s in seen if s[0] == role and s[1] == name]
        check(bool(matches), f"{role} named {name!r}")
        if matches and description is not None:
            check(all(s[2] == description for s in matches),
                  f"{name!r} described as {description!r} (is {matches[0][2]!r})")
    for role, name, _ in seen:
        if role in NAMED_ROLES:
            check(bool(name), f"a {role} has a name")


main = wait_for(window_named("KORVAN Faktury to CSV exporter"), "main window on the bus", 20)
check_named(main, EXPECTED_MAIN)

def alert_text(title):
    alert = wait_for(window_named(title), "message box " + title)
    check(alert.getRoleName() == "alert", f"the message box is an alert (is {alert.getRoleName()})")
    return "\n".join([n.name for n in nodes(alert)] + [text_of(n) for n in nodes(alert)
                                                        if "Text" in pyatspi.listInterfaces(n)])


# Tab from the text box to "od" selects the whole date: a short date typed
# there starts it over, and Enter reads it as shown, completed.
activate("KORVAN Faktury")
keys("Tab", "Tab", "Tab", "Tab")
field = focused()
check(field is not None and field.name == "2) zakres dat dokumentów do eksportu: od",
      "Tab four times reaches the start date (focus on %r)" % (field and field.name))
type_text("1.1.2007")
# Qt leaves the empty digit positions out of the text it gives (the field
# shows 1_-1_-2007); mixed with the old date it would read 11-11-2007.
typed = text_of(field).replace(" ", "").replace("_", "")
check(typed == "1-1-2007", f"the start date holds 1-1-2007 and nothing else (holds {typed!r})")
keys("Return")
check(text_of(field) == "01-01-2007", f"Enter completes the date (holds {text_of(field)!r})")
# The range is sound now; the empty invoice file field is what is missing.
check("Taki plik faktur nie istnieje" in alert_text("Katastrofalny"),
      "the alert says Taki plik faktur nie istnieje")
keys("Return")
time.sleep(0.5)
refocused = focused()
check(refocused is not None and refocused.name == "1) plik faktur KORVAN:",
      "the focus is in the invoice file field")

# A date that does not exist is a bad range, and the focus goes back to it.
keys("alt+2")
type_text("31-02-2007")
keys("Return")
check("Niewłaściwy zakres dat!" in alert_text("Katastrofalny"), "the alert says Niewłaściwy zakres dat!")
keys("Return")
time.sleep(0.5)
start = focused()
check(start is not None and start.name.endswith(": od"), "the focus is back in the start date")

# "," moves on as "." does: the numeric keypad types it on a Polish keyboard.
type_text("1,1,2007")
keys("Return")
check(text_of(start) == "01-01-2007", f"1,1,2007 reads 01-01-2007 (holds {text_of(start)!r})")
check("Taki plik faktur nie istnieje" in alert_text("Katastrofalny"),
      "with 1,1,2007 the range is sound and the missing file is what is said")
keys("Return")

# A date pasted as spreadsheets copy it.
keys("alt+2", "Tab")
end = focused()
check(end is not None and end.name.endswith(": do"), "Tab from the start date reaches the end date")
paste("2007-01-31")
check(text_of(end) == "31-01-2007", f"a pasted 2007-01-31 reads 31-01-2007 (holds {text_of(end)!r})")
keys("alt+2")
type_text("01.01.1995")

# The browse dialog: a file chosen with the keyboard, then the next keys
# typed arrive in the field, every one of them.
keys("alt+1")
keys("alt+Down")
dialog = wait_for(window_named("Browse"), "browse dialog")
type_text("FAKT2007.REK")
keys("Return")


def field_focused_again():
    node = focused()
    return node if node is not None and node.name == "1) plik faktur KORVAN:" else None


wait_for(field_focused_again, "screen reader's focus back in the field after the browse dialog")
type_text("abc")
field = focused()
check(field is not None and text_of(field).endswith("FAKT2007.REKabc"),
      f"every key typed after the dialog arrives (field holds {field and text_of(field)!r})")
keys("BackSpace", "BackSpace", "BackSpace")

# An export says how many invoices it wrote.
keys("Return")
said = alert_text("Informacja")
check("Koniec eksportu!" in said and "1 faktura" in said,
      f"the closing box says how many invoices went out ({said!r})")
keys("Return")

# A slow export: a named pipe fed a little at a time stands in for a file on
# a slow network share. A screen reader reaches its progress bar, and Escape
# stops it with the old CSV kept byte for byte.
work = sys.argv[1]
old_csv = os.path.join(work, "old.csv")
with open(old_csv, "rb") as old:
    old_bytes = old.read()
stop_feeding = threading.Event()


def feed():
    with open(os.path.join(work, "slow.REK"), "wb", buffering=0) as pipe:
        ten_records = bytes(4642 * 10)
        for _ in range(1500):
            if stop_feeding.is_set():
                return
            try:
                pipe.write(ten_records)
            except BrokenPipeError:
                return  # the reader is gone
            time.sleep(0.02)


feeder = threading.Thread(target=feed, daemon=True)
feeder.start()
keys("alt+1", "ctrl+a")
type_text("slow.REK")
keys("alt+3", "ctrl+a")
type_text("old.csv")
keys("Return")


def progress_bar():
    return next((n for n in nodes(program()) if n.getRoleName() == "progress bar"), None)


bar = wait_for(progress_bar, "progress bar on the bus")
check(bar.queryValue().currentValue >= 0, "the progress bar tells its value")
keys("Escape")
said = alert_text("Informacja")
check("Eksport przerwany." in said and "pozostał bez zmian" in said,
      f"the box says the export was stopped and the CSV kept ({said!r})")
keys("Return")
stop_feeding.set()
feeder.join(10)
with open(old_csv, "rb") as kept:
    check(kept.read() == old_bytes, "the old CSV is as it was, byte for byte")

# F1 opens the help, as Alt+P does.
keys("F1")
help_window = wait_for(window_named("POmoc w odnalezieniu"), "help window from F1")
keys("Return")
time.sleep(0.5)

# The help window: its picture described, its OK button focused.
keys("alt+p")
help_window = wait_for(window_named("POmoc w odnalezieniu"), "help window")
picture = [n for n in nodes(help_window) if n.name.startswith("Ekran programu KORVAN")]
check(len(picture) == 1 and "FAKT2007.REK" in picture[0].description,
      "the help picture is named and described")
ok = focused()
check(ok is not None and ok.name == "OK", "the help window's OK button has the focus")
keys("Return")

if failures:
    print(f"{len(failures)} failed", flush=True)
    sys.exit(1)
print("the accessibility tree is whole", flush=True)
