#!/usr/bin/env python3
"""Writes the real-size seeds of the fuzz corpora: a 99-channel plan of each
station type (from the 12 varied channels of plan_file/T17K_12_varied.ini,
repeated over the type's band), the 99-row CSV of each plan in both forms, the
read and the hex text of a 99-channel station, a report workbook of a real
report's size, and ledger files (SQLite) of both schemas. Needs a built t17k (argument 1) and python3-openpyxl.
    python3 fuzz/make_seeds.py build/cli/t17k"""
import os, subprocess, sys, tempfile

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, 'corpus')
t17k = sys.argv[1]

# Station type, band code ("Тип"), lowest frequency in kHz, CSV profile byte.
types = [('T17K', 0, 140000, b'1'), ('T16K', 1, 30000, b'0'), ('T19K', 3, 400000, b'2')]


def sections(text):
    head, channels, current = [], [], None
    for line in text.split('\r\n'):
        if line.startswith('[') and line != '[Общие установки]':
            current = []
            channels.append(current)
        if current is None:
            head.append(line)
        elif line:
            current.append(line)
    return [l for l in head if l], channels


def plan_99(band, low):
    text = open(os.path.join(corpus, 'plan_file', 'T17K_12_varied.ini'), 'rb').read().decode('cp1251')
    head, channels = sections(text)
    head = [('Тип=%d' % band) if l.startswith('Тип=') else l for l in head]
    out = list(head)
    for n in range(1, 100):
        freq = low + 1000 + 25 * (n - 1)
        for line in channels[(n - 1) % len(channels)]:
            key = line.split('=', 1)[0]
            if line.startswith('['):
                line = '[%d]' % n
            elif key == 'Номер':
                line = 'Номер=%d' % n
            elif key in ('Rx', 'Tx'):
                line = '%s=%d' % (key, freq)
            out.append(line)
    return ('\r\n'.join(out) + '\r\n').encode('cp1251')


def run(*args):
    subprocess.run([t17k, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def write(folder, name, data):
    os.makedirs(os.path.join(corpus, folder), exist_ok=True)
    with open(os.path.join(corpus, folder, name), 'wb') as f:
        f.write(data)


def read_stream(write_stream):
    """The station's answer to 30 for the image a write sends."""
    g, records = write_stream[1:26], write_stream[26:]
    brightness, volume, count, beep, special = g[0:5]
    tones, id_hi, id_lo, rest = g[5:15], g[15], g[16], g[17:23]
    general = bytes([0x12, 0x34, 0x56, brightness, volume, count, beep, special, id_hi, id_lo]) + tones
    return general + bytes(rest) + bytes([0, 0]) + records


with tempfile.TemporaryDirectory() as scratch:
    for name, band, low, profile_byte in types:
        plan = plan_99(band, low)
        path = os.path.join(scratch, name + '_99.ini')
        open(path, 'wb').write(plan)
        run('check', path)
        write('plan_file', name + '_99.ini', plan)
        for form, extra in (('spreadsheet', []), ('chirp', ['--chirp'])):
            csv = os.path.join(scratch, '%s_%s.csv' % (name, form))
            run('export', path, '-o', csv, *extra)
            write('csv_import', '%s_99_%s.csv' % (name, form), profile_byte + open(csv, 'rb').read())
        if name == 'T17K':
            write('ini_document', name + '_99.ini', plan)
            image = os.path.join(scratch, 'image.bin')
            run('image', path, '-o', image)
            stream = read_stream(open(image, 'rb').read())
            write('read_stream', name + '_99_read.bin', stream)
            write('hex_dump', name + '_99_read.txt', ' '.join('%02X' % b for b in stream).encode())

    # A report as the workshop keeps them: a title sheet, the report sheet with
    # a block of measurements per station tuned and "Конец теста" below, a
    # data sheet with formulas over it.
    book = openpyxl.Workbook()
    title = book.active
    title.title = 'Титул'
    title['A1'] = 'Протокол настройки радиостанций'
    report = book.create_sheet('Отчет')
    row = 1
    for station in range(1, 41):
        report.cell(row=row, column=1, value='Станция %03d' % station)
        report.cell(row=row, column=2, value='K%09d' % (station * 1001))
        for line in range(1, 13):
            for column in range(1, 9):
                report.cell(row=row + line, column=column, value=round(station * 0.5 + line * 1.25 + column / 8, 3))
        row += 14
    report.cell(row=row, column=1, value='Конец теста')
    data = book.create_sheet('Данные')
    for r in range(1, 200):
        data.cell(row=r, column=1, value='=Отчет!B%d*2' % (r + 1))
    book.active = 1
    path = os.path.join(scratch, 'report.xlsx')
    book.save(path)
    write('xlsx_package', 'report_real_size.xlsx', open(path, 'rb').read())
    import zipfile
    with zipfile.ZipFile(path) as z:
        write('xlsx_sheet_xml', 'sheet_real_size.xml', z.read('xl/worksheets/sheet2.xml'))

# Ledger files as the programs leave them: the current schema with
# calibration records (34 values each) and programming records holding a
# 99-channel plan, some waiting for the server, in WAL mode; the first schema
# (calibration only); a file of a later program; an empty file.
import sqlite3

LEDGER_V1 = [
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "CREATE TABLE calibration_record (id INTEGER PRIMARY KEY AUTOINCREMENT, record_key TEXT NOT NULL UNIQUE, "
    "recorded_at TEXT NOT NULL, bench TEXT NOT NULL, action TEXT NOT NULL, model TEXT NOT NULL, "
    "serial_number TEXT NOT NULL, processor_date TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE calibration_value (record_id INTEGER NOT NULL REFERENCES calibration_record(id), "
    "position INTEGER NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (record_id, position))",
    "CREATE INDEX calibration_record_serial ON calibration_record (serial_number)",
]
LEDGER_V2 = LEDGER_V1 + [
    "CREATE TABLE programming_record (id INTEGER PRIMARY KEY AUTOINCREMENT, record_key TEXT NOT NULL UNIQUE, "
    "recorded_at TEXT NOT NULL, bench TEXT NOT NULL, program TEXT NOT NULL, action TEXT NOT NULL, "
    "port TEXT NOT NULL, serial_number TEXT NOT NULL, outcome TEXT NOT NULL, outcome_detail TEXT NOT NULL, "
    "plan_name TEXT NOT NULL, plan_text TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX programming_record_serial ON programming_record (serial_number)",
    "CREATE TABLE fleet_identifier (identifier INTEGER PRIMARY KEY, reserved_at TEXT NOT NULL, bench TEXT NOT NULL)",
]


def ledger_file(name, statements, version, calibration, programming, wal=False):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'workshop.sqlite')
        db = sqlite3.connect(path)
        if wal:
            db.execute('PRAGMA journal_mode=WAL')
        for s in statements:
            db.execute(s)
        db.execute('INSERT INTO schema_version VALUES (?)', (version,))
        for n in range(calibration):
            serial = '%04dAB' % (n % 3)
            cur = db.execute('INSERT INTO calibration_record (record_key, recorded_at, bench, action, model, '
                             'serial_number, processor_date, pending) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
                             ('k%d' % n, '2026-12-24T04:21:%02d.250Z' % n, 'bench', 'Чтение', 'TM17', serial,
                              '19.06.2004', n % 2))
            for p in range(1, 35):
                db.execute('INSERT INTO calibration_value VALUES (?, ?, ?, ?)', (cur.lastrowid, p, 'POS%d' % p, p * 7))
        plan = plan_99(0, 140000).decode('cp1251') if programming else ''
        for n in range(programming):
            db.execute('INSERT INTO programming_record (record_key, recorded_at, bench, program, action, port, '
                       'serial_number, outcome, outcome_detail, plan_name, plan_text, pending) '
                       'VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)',
                       ('p%d' % n, '2026-12-24T05:00:%02d.000Z' % n, 'bench', 't17k write', 'write', 'COM2',
                        '%04dAB' % n, 'verify failed', 'first difference at 0x0123', 'plan.ini', plan, 1))
        db.commit()
        if wal:
            db.execute('PRAGMA wal_checkpoint(TRUNCATE)')
        db.close()
        write('ledger_records', name, open(path, 'rb').read())


ledger_file('ledger_current_wal.sqlite', LEDGER_V2, 2, 6, 2, wal=True)
ledger_file('ledger_current.sqlite', LEDGER_V2, 2, 3, 1)
ledger_file('ledger_first_schema.sqlite', LEDGER_V1, 1, 4, 0)
ledger_file('ledger_later_schema.sqlite', LEDGER_V2, 7, 1, 0)
write('ledger_records', 'empty.sqlite', b'')
# A file of the first schema whose trigger on the version never ends.
ledger_file('trigger_without_end.sqlite', LEDGER_V1 + [
    'CREATE TRIGGER t AFTER UPDATE ON schema_version BEGIN SELECT count(*) FROM (WITH RECURSIVE '
    'c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c WHERE x < 0); END'], 1, 4, 0)
