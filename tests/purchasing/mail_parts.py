#!/usr/bin/env python3
"""Parses a message file with Python's email package for the order e-mail
tests: prints the headers asked for, the text body, and writes each
attachment into OUTDIR under its file name.

    mail_parts.py MESSAGE OUTDIR
"""
import email
import email.policy
import os
import sys

with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
for h in ("From", "To", "Cc", "Bcc", "Subject", "Disposition-Notification-To"):
    print(f"{h}: {msg.get(h, '')}")
print("Defects:", len(msg.defects))
for part in msg.walk():
    if part.is_multipart():
        continue
    name = part.get_filename()
    if name:
        with open(os.path.join(sys.argv[2], name), "wb") as out:
            out.write(part.get_payload(decode=True))
        print("Attachment:", name, part.get_content_type())
    else:
        print("Body:", part.get_content().strip())
