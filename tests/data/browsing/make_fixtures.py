#!/usr/bin/env python3
"""Writes the attachment fixtures of the browsing tests (run from this folder)."""
import os
import zipfile


def pdf(objects, trailer_extra=b""):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R " % (len(objects) + 1) + trailer_extra + b">>\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(out)


def page_pdf(content, trailer_extra=b"", extra_objects=()):
    stream = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        stream,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ] + list(extra_objects)
    return pdf(objects, trailer_extra)


text = b"BT /F1 14 Tf 20 150 Td (Quarterly report) Tj 0 -20 Td (Revenue grew.) Tj ET"
open("text.pdf", "wb").write(page_pdf(text))
# A scanned page: only drawing, no text layer.
open("scanned.pdf", "wb").write(page_pdf(b"0.5 g 20 20 260 160 re f"))
# Locked: a standard security handler whose user password is not empty.
encrypt = (b"<< /Filter /Standard /V 1 /R 2 /P -4 "
           b"/O <" + b"6b" * 32 + b"> /U <" + b"3c" * 32 + b"> >>")
open("locked.pdf", "wb").write(page_pdf(text, b"/Encrypt 6 0 R /ID [<00112233445566778899aabbccddeeff> "
                                              b"<00112233445566778899aabbccddeeff>] ", [encrypt]))

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')


def docx(name, body):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", types)
        archive.writestr("word/document.xml", body)


docx("letter.docx",
     '<?xml version="1.0" encoding="UTF-8"?><w:document %s><w:body>'
     '<w:p><w:r><w:t>Dear </w:t></w:r><w:r><w:t xml:space="preserve">team, </w:t></w:r></w:p>'
     '<w:p><w:r><w:t>Name</w:t><w:tab/><w:t>Value</w:t><w:br/><w:t>Caf\u00e9 \u2013 ok</w:t></w:r></w:p>'
     '<w:p><w:r><w:delText>removed</w:delText><w:instrText>PAGE</w:instrText></w:r></w:p>'
     '</w:body></w:document>' % W)
# Inflates far past the limit from a few kilobytes.
run = "<w:p><w:r><w:t>" + "a" * 1000 + "</w:t></w:r></w:p>"
docx("inflating.docx", '<?xml version="1.0" encoding="UTF-8"?><w:document %s><w:body>%s</w:body></w:document>'
     % (W, run * 40000))
with zipfile.ZipFile("no-document.docx", "w") as archive:
    archive.writestr("[Content_Types].xml", types)
open("not-a-zip.docx", "wb").write(b"This is not an archive.")

rtf = (rb"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Helvetica;}{\f1 Times;}}"
       rb"{\colortbl;\red255\green0\blue0;}{\*\generator Kov fixture;}{\info{\title Hidden title}}"
       rb"\f0\fs24 Caf\'e9 na\'efve \{braces\} back\\slash\par" b"\r\n"
       rb"Tab\tab end\line next\par" b"\n"
       rb"{\b Bold {\i nested}} text\par"
       rb"\uc1\u8364? euro, \uc2\u8212--dash, \u-3913?snowman-ish\par"
       rb"{\*\unknowndest this is skipped}{\pict\wmetafile8 0123456789abcdef}"
       rb"bin:{\object\objdata \bin6 }{}{}x}after\par"
       rb"\ldblquote quoted\rdblquote\emdash\bullet\par}")
open("sample.rtf", "wb").write(rtf)
open("cyrillic.rtf", "wb").write(rb"{\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2\par}")
open("empty.rtf", "wb").write(rb"{\rtf1\ansi{\fonttbl{\f0 Arial;}}}")
open("broken.rtf", "wb").write(b"Plain words, no RTF header.")

open("notes.txt", "w", encoding="utf-8").write("First line\nZweite Zeile \u00fc\n")
open("README.MD", "w", encoding="utf-8").write("# Upper-case extension\n")
open("latin1.txt", "wb").write("na\u00efve caf\u00e9".encode("latin-1"))
open("photo.png", "wb").write(b"\x89PNG\r\n\x1a\n" + b"\0" * 64)
