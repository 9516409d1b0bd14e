#!/usr/bin/env python3
"""Writes the older-format fixtures of the repair tests: files as the tax
server sends them (UTF-8, short ZVR01 and ZVR03 records) and, made here on
their own, the shapes the repair must turn them into (Big5 with the code
fields, one line ended by CR LF)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def layouts():
    fields = {}
    with open(os.path.join(HERE, 'older_layouts.txt'), encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            layout, name, offset, size = line.rstrip('\n').split('\t')
            fields.setdefault(layout, []).append((name, int(size)))
    return fields


LAYOUTS = layouts()
CODE_AFTER = {'ZVR01': ('TAX_PAYER', 'SPOUS', 'ADDR', 'COMU'), 'ZVR03': ('NM',)}
INPUT = {'ZVR01': 'ZVR01DL', 'ZVR03': 'ZVR03DL'}


def received(layout, values):
    out = b''
    for name, size in LAYOUTS[layout]:
        raw = values.get(name, b'')
        if isinstance(raw, str):
            raw = raw.encode('utf-8')
        assert len(raw) <= size, (layout, name)
        out += raw + b' ' * (size - len(raw))
    return out


def big5(text):
    out = b''
    for ch in text:
        try:
            out += ch.encode('cp950')
        except UnicodeEncodeError:
            out += '□'.encode('cp950')
    return out


def fit(data, size):
    """Cut at a character boundary, fill with blanks."""
    i = 0
    while i < len(data):
        step = 2 if data[i] >= 0x81 and i + 1 < len(data) else 1
        if i + step > size:
            break
        i += step
    return data[:i] + b' ' * (size - i)


def code_text(text, size):
    units = text.encode('utf-16-le')
    groups = ['0x%04X' % int.from_bytes(units[k:k + 2], 'little') for k in range(0, len(units), 2)]
    return fit(''.join(groups[:size // 6]).encode('ascii'), size)


def repaired(record_type, record):
    layout = INPUT.get(record_type, record_type)
    out_layout = dict(LAYOUTS[record_type])
    names = [name for name, _ in LAYOUTS[record_type]]
    out, offset = b'', 0
    for name, size in LAYOUTS[layout]:
        text = record[offset:offset + size].decode('utf-8', errors='replace').strip(' \t\r\n')
        offset += size
        out += fit(big5(text), size)
        if name in CODE_AFTER.get(record_type, ()):
            code_field = names[names.index(name) + 1]
            out += code_text(text, out_layout[code_field])
    return out


PAYER = {'RecordID': 'ZVR01', 'YR': '087', 'TAX_PAYER': '王𠮷明', 'IDN': 'A123456789', 'BIRTH': '065',
         'SPOUS': '林美麗', 'SPOUS_IDN': 'B223456789', 'SPOUS_BIRTH': '067', 'HSN': 'A', 'TOWN': '01',
         'VILL': '02', 'LIN': '012', 'ADDR': '台北市中正區喆路1號', 'RENT': 'N', 'COMU_HSN': 'A',
         'COMU': '台北市?路', 'TEL_D': '02-23456789', 'TEL_N': '0912345678', 'EMAIL': 'a?b@x.tw',
         'PFN': '123456789012345', 'PROP': '0', 'DISAB': '128000', 'PAYER_DISAB': 'N'}
CHILD1 = {'RecordID': 'ZVR03', 'NM': '陳一', 'IDN': 'C123456789', 'TITLE': '1', 'YR': '095', 'EXEMP': '88000'}
CHILD2 = {'RecordID': 'ZVR03', 'NM': ' 陳二二 ', 'IDN': 'C223456789', 'TITLE': '1', 'YR': '097'}
INCOME = {'RecordID': 'ZVR04', 'INCM_CN': '3', 'INCM_FMT': '500', 'INCM_NO': '0', 'IDN': '*12345678',
          'LOSN': '公司' * 26, 'BAN': b'\xff2345678', 'INCM_AMT': '600000', 'WH_TAX': '30000'}
NOTICE = {'RecordID': 'ZVR97', 'IDN': 'A123456789', 'type': '5'}


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    records = [('ZVR01', received('ZVR01DL', PAYER)), ('ZVR03', received('ZVR03DL', CHILD1)),
               ('ZVR03', received('ZVR03DL', CHILD2)), ('ZVR04', received('ZVR04', INCOME))]
    write('repair_received.dat', b''.join(r for _, r in records))
    write('repair_read.dat', b''.join(repaired(t, r) for t, r in records) + b'\r\n')
    stopped = records[:2] + [('ZVR97', received('ZVR97', NOTICE))] + records[3:]
    write('repair_stops.dat', b''.join(r for _, r in stopped))
    write('repair_stops_read.dat', b''.join(repaired(t, r) for t, r in records[:2]) + b'\r\n')


if __name__ == '__main__':
    main()
