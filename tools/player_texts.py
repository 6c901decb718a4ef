#!/usr/bin/env python3
"""The player's translatable texts: every Tr("...") and VQ_TR_NOOP("...") under
player/, as the program sees them (C escapes decoded, adjacent literals joined).

  player_texts.py list            the texts, one JSON string a line
  player_texts.py check TS_FILE   fails when a text has no finished translation
                                  in TS_FILE, or TS_FILE holds one no longer used
  player_texts.py update TS_FILE  adds the new texts (unfinished), drops the unused
"""
import json
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent
CALL = re.compile(r'\b(?:Tr|VQ_TR_NOOP)\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', '\\': '\\', "'": "'", '0': '\0'}
CONTEXT = 'Vortaq'


def decode(body):
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(1)), body)


def texts():
    found = []
    for path in sorted((ROOT / 'player').rglob('*')):
        if path.suffix not in ('.cpp', '.h'):
            continue
        for call in CALL.finditer(path.read_text(encoding='utf-8')):
            text = ''.join(decode(m.group(1)) for m in LITERAL.finditer(call.group(1)))
            if text not in found:
                found.append(text)
    return found


def read_ts(path):
    tree = ET.parse(path)
    out = {}
    for message in tree.getroot().iter('message'):
        source = message.findtext('source')
        translation = message.find('translation')
        out[source] = (translation.text or '', translation.get('type'))
    return out


def write_ts(path, entries):
    root = ET.Element('TS', version='2.1', language='en_US', sourcelanguage='ja_JP')
    context = ET.SubElement(root, 'context')
    ET.SubElement(context, 'name').text = CONTEXT
    for source, (translation, kind) in entries:
        message = ET.SubElement(context, 'message')
        ET.SubElement(message, 'source').text = source
        element = ET.SubElement(message, 'translation')
        element.text = translation
        if kind:
            element.set('type', kind)
    ET.indent(root)
    data = b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' + ET.tostring(root, encoding='utf-8')
    pathlib.Path(path).write_bytes(data + b'\n')


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == 'list':
        for text in texts():
            print(json.dumps(text, ensure_ascii=False))
        return 0
    if len(sys.argv) != 3 or sys.argv[1] not in ('check', 'update'):
        print(__doc__, file=sys.stderr)
        return 2
    wanted = texts()
    known = read_ts(sys.argv[2]) if pathlib.Path(sys.argv[2]).exists() else {}
    if sys.argv[1] == 'update':
        write_ts(sys.argv[2], [(t, known.get(t, ('', 'unfinished'))) for t in wanted])
        return 0
    problems = [f'no translation: {json.dumps(t, ensure_ascii=False)}' for t in wanted
                if t not in known or known[t][1] == 'unfinished' or not known[t][0]]
    problems += [f'unused: {json.dumps(t, ensure_ascii=False)}' for t in known if t not in wanted]
    # A placeholder lost in translation would drop a name or a number.
    for t in wanted:
        if t in known and sorted(re.findall(r'%\d', t)) != sorted(re.findall(r'%\d', known[t][0])):
            problems.append(f'placeholders differ: {json.dumps(t, ensure_ascii=False)}')
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
