#!/usr/bin/env python3
"""Steps of scripts/demo: runs pos-host, prints what was asked and answered,
and checks each answer. Exit status 0 only when every check held."""

import argparse
import json
import os
import secrets
import select
import subprocess
import sys
import time
import urllib.request

ANSWER_TIMEOUT_S = 30
failures = []
secrets_seen = []  # texts that must never be printed


def redact(text):
    for secret in secrets_seen:
        text = text.replace(secret, "<hidden>")
    return text


def say(text=""):
    print(redact(text), flush=True)


def heading(text):
    say()
    say("== " + text)


def check(condition, what):
    say(("   ok    " if condition else "   FAIL  ") + what)
    if not condition:
        failures.append(what)
    return condition


def show_json(label, value):
    say("   " + label + ": " + json.dumps(value, ensure_ascii=False, sort_keys=True))


# Qt's own lines that the off-screen rendering brings, and what they mean.
QT_NOTES = {
    "This plugin does not support propagateSizeHints()":
        "Qt's off-screen platform has no window system to hand the dialog's size limits to;"
        " the picture is not affected",
}


def show_log(lines):
    for line in lines:
        if not line.strip():
            continue
        note = QT_NOTES.get(line.strip())
        if note:
            say("   qt  | %s (%s)" % (line.rstrip(), note))
        else:
            say("   log | " + line.rstrip())


def pos_host(args):
    return [args.pos_host, "--plugin", args.plugin, "--root", args.root, "--log-level", "debug"]


def run_once(args, command):
    done = subprocess.run(pos_host(args) + command, capture_output=True, text=True,
                          timeout=ANSWER_TIMEOUT_S)
    return done.returncode, done.stdout, done.stderr.splitlines()


def step_info(args):
    heading("pos-host info: what the host learns from the plugin")
    code, out, log = run_once(args, ["info"])
    show_log(log)
    if not check(code == 0, "info exits with 0"):
        return
    info = json.loads(out)
    say("   interface id ..... " + info["iid"])
    say("   class name ....... " + info["className"])
    say("   payment types .... " + ", ".join(map(str, info["paymentTypes"])))
    say("   cancel types ..... " + ", ".join(map(str, info["cancelTypes"])))
    say("   uses a terminal .. " + str(info["useTerminal"]).lower())
    for key, text in sorted(info["messages"].items()):
        say("   dialog text %s .. %s: %s" % (key, text["id"], text["ru"].replace("\n", "\\n")))
    image = info["image"]
    say("   dialog picture ... %s, %dx%d, alpha %s" %
        (image["path"], image["width"], image["height"], str(image["hasAlpha"]).lower()))
    say("   scan mask ........ " + info["scanMask"])
    check(info["className"] == "ClickPass", "the class is ClickPass")
    check(1 in info["paymentTypes"], "payment by token (type 1) is enabled")
    check((image["width"], image["height"]) == (453, 350), "the picture is 453x350")


def step_dialog(args):
    heading("pos-host dialog --screenshot: the scan dialog, rendered off screen")
    code, out, log = run_once(args, ["dialog", "--screenshot", args.screenshot])
    show_log(log)
    if not check(code == 0, "dialog exits with 0"):
        return
    shot = json.loads(out)
    with open(args.screenshot, "rb") as picture:
        is_png = picture.read(8) == b"\x89PNG\r\n\x1a\n"
    check(is_png, "the screenshot is a PNG")
    say("   screenshot: %s (%dx%d)" % (os.path.abspath(args.screenshot), shot["width"],
                                      shot["height"]))


class Session:
    """One `pos-host session`: one plugin instance, JSON Lines both ways."""

    def __init__(self, args):
        self.process = subprocess.Popen(pos_host(args) + ["session"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.set_blocking(self.process.stderr.fileno(), False)
        self.pending_log = b""

    def ask(self, line):
        self.process.stdin.write((json.dumps(line, ensure_ascii=False) + "\n").encode())
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], ANSWER_TIMEOUT_S)
        reply = self.process.stdout.readline() if ready else b""
        return (json.loads(reply) if reply else None), self.log_lines()

    def log_lines(self):
        # The log lines of a step are written before its answer line.
        deadline = time.monotonic() + 0.2
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stderr], [], [], 0.05)
            if not ready:
                break
            chunk = self.process.stderr.read()
            if not chunk:
                break
            self.pending_log += chunk
        text, _, self.pending_log = self.pending_log.rpartition(b"\n")
        return text.decode(errors="replace").splitlines()

    def close(self):
        self.process.stdin.close()
        try:
            code = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        show_log(self.log_lines() + [self.pending_log.decode(errors="replace")])
        return code


def money(minor):
    return "%d.%02d" % divmod(minor, 100)


def show_answer(answer):
    if answer is None:
        return
    say("   answer: success %s, code %s, message \"%s\", rrn \"%s\"" %
        (str(answer.get("success")).lower(), answer.get("code"),
         answer.get("message", {}).get("ru", ""), answer.get("rrn", "")))
    if answer.get("cardNumber") or answer.get("cardType"):
        say("           card %s %s, terminal %s, phone %s" %
            (answer.get("cardType"), answer.get("cardNumber"), answer.get("terminalId"),
             json.dumps(answer.get("additionalInfo", {}).get("phone"))))


def pay(session, sum_minor, cashbox):
    token = secrets.token_hex(16)
    secrets_seen.append(token)
    say("   asked: pay %s at cashbox %s with a freshly scanned token (not shown)" %
        (money(sum_minor), cashbox))
    answer, log = session.ask({"op": "pay", "sum": sum_minor, "token": token,
                               "cashbox": cashbox})
    show_log(log)
    show_answer(answer)
    ok = check(answer is not None and answer.get("success") is True and answer.get("rrn"),
               "the payment succeeded and has an RRN")
    return answer["rrn"] if ok else ""


def step_session(args):
    heading("pos-host session: one plugin instance for the whole story")
    session = Session(args)
    story = {}

    heading("1. first payment")
    story["first"] = {"rrn": pay(session, args.first_sum, "CASH-01"), "sum": args.first_sum}

    heading("2. fiscal data of the first payment")
    qr = "t=20240115T1030&s=%s&fn=9960440300012345&i=4217&fp=2786430155&n=1" % money(
        args.first_sum)
    story["first"]["qr"] = qr
    message = {"messagetype": "sendofddata",
               "payload": {"rrn": story["first"]["rrn"], "fiscalData": {"qr": qr}}}
    say("   asked: deliver the receipt QR of RRN %s" % story["first"]["rrn"])
    show_json("queued message", message)
    answer, log = session.ask({"op": "message", "message": message})
    show_log(log)
    show_json("answer", answer)
    check(answer == {"delivered": True}, "the fiscal data was delivered")

    heading("3. second payment")
    story["second"] = {"rrn": pay(session, args.second_sum, "CASH-01"), "sum": args.second_sum}
    check(story["first"]["rrn"] != story["second"]["rrn"], "the two payments have their own RRN")

    heading("4. cancel of the first payment")
    say("   asked: cancel RRN %s" % story["first"]["rrn"])
    answer, log = session.ask({"op": "cancel", "rrn": story["first"]["rrn"],
                               "sum": args.first_sum})
    show_log(log)
    show_answer(answer)
    check(answer is not None and answer.get("success") is True, "the cancel succeeded")

    heading("end of session")
    check(session.close() == 0, "the session ends with exit status 0")
    with open(args.story, "w") as out:
        json.dump(story, out)


def step_ledger(args):
    heading("the sandbox's ledger (GET /_sandbox/ledger)")
    with open(args.story) as saved:
        story = json.load(saved)
    with urllib.request.urlopen(args.base_url + "/_sandbox/ledger", timeout=5) as reply:
        ledger = json.load(reply)
    say("   confirmation mode: " + ledger["confirmation_mode"])
    for payment in ledger["payments"]:
        say("   payment %s  %8s  cashbox %-8s %-9s qr %s" %
            (payment["id"], payment["amount"], payment["cashbox"], payment["state"],
             json.dumps(payment["qr"], ensure_ascii=False)))
    by_id = {payment["id"]: payment for payment in ledger["payments"]}
    first = by_id.get(story["first"]["rrn"], {})
    second = by_id.get(story["second"]["rrn"], {})
    check(len(ledger["payments"]) == 2, "the service holds exactly two payments")
    check(first.get("state") == "reversed", "the first payment is reversed")
    check(first.get("amount") == money(story["first"]["sum"]), "the first amount is right")
    check(first.get("qr") == story["first"]["qr"], "the first payment holds its fiscal QR")
    check(second.get("state") == "confirmed", "the second payment is confirmed")
    check(second.get("amount") == money(story["second"]["sum"]), "the second amount is right")
    check(second.get("qr") is None, "the second payment has no fiscal QR")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("step", choices=["info", "dialog", "session", "ledger"])
    parser.add_argument("--pos-host")
    parser.add_argument("--plugin")
    parser.add_argument("--root")
    parser.add_argument("--screenshot")
    parser.add_argument("--story", help="file where the session leaves its RRNs")
    parser.add_argument("--base-url", help="http://127.0.0.1:PORT of the sandbox")
    parser.add_argument("--first-sum", type=int, default=12550)
    parser.add_argument("--second-sum", type=int, default=4000)
    args = parser.parse_args()
    steps = {"info": step_info, "dialog": step_dialog, "session": step_session,
             "ledger": step_ledger}
    try:
        steps[args.step](args)
    except (OSError, ValueError, KeyError, TypeError, subprocess.SubprocessError) as error:
        check(False, "%s step: %s" % (args.step, error))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
