#!/usr/bin/python3
"""Independent reader and writer of FoxPro tables for the table layer's tests.

  dbf_oracle.py read <table.dbf>     prints the rows as JSON, read twice: with
                                     dbfread (live rows) and with dbf (every
                                     row, with nulls and deleted flags)
  dbf_oracle.py read-dbf <table.dbf> the same with dbf only (dbfread decodes
                                     binary memos the dbf package wrote as text)
  dbf_oracle.py write <folder>       writes Theirs.dbf/.fpt with the dbf package
  dbf_oracle.py write-old <folder>   writes Fox2.dbf (FoxPro 2 with memo) and
                                     Dbase3.dbf (dBase III) with the dbf package
  dbf_oracle.py read-vfp <table.dbf> prints the live rows as JSON, read with
                                     dbfread, for the Visual FoxPro types it
                                     leaves undecoded (varchar, varbinary,
                                     blob) and the null flags of every field
  dbf_oracle.py verify <table.dbf> <rows>   reads with dbf and checks the
                                     row count and that every row decodes
"""
import base64
import datetime
import decimal
import json
import sys

import dbf
import dbfread


def plain(value):
    if value is None or value is dbf.Null:
        return None
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%dT%H:%M:%S')
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, (bytes, bytearray)):
        try:
            text = bytes(value).decode('utf-8')
        except UnicodeDecodeError:
            text = None
        return {'utf8': text, 'hex': bytes(value).hex()}
    if isinstance(value, bool):
        return value
    if isinstance(value, str):
        return value.rstrip(' ')
    return value


def read(path, with_dbfread=True):
    result = {}
    if with_dbfread:
        table = dbfread.DBF(path, load=True, char_decode_errors='strict')
        result['dbfread'] = [
            {name.upper(): plain(value) for name, value in row.items() if name != '_NullFlags'}
            for row in table.records]
    rows = []
    with dbf.Table(path) as t:
        for record in t:
            fields = {}
            for name in t.field_names:
                fields[name.upper()] = plain(record[name])
            rows.append({'deleted': dbf.is_deleted(record), 'fields': fields})
    result['dbf'] = rows
    print(json.dumps(result, ensure_ascii=False))


class VfpParser(dbfread.FieldParser):
    """dbfread's parser with the Visual FoxPro types it does not know: varchar
    and varbinary come back as their raw bytes, decoded below once the row's
    _NullFlags are at hand; a blob is a memo holding binary data."""

    def parseV(self, field, data):
        return bytes(data)

    def parseQ(self, field, data):
        return bytes(data)

    def parseW(self, field, data):
        return self.parseM(field, data)


def read_vfp(path):
    # The _NullFlags bits, as the table format documents them: given out in
    # field order, first a varchar/varbinary field's length bit (set: shorter
    # than the field, the length in its last byte), then its null bit when
    # the field is nullable (descriptor flag 0x02).
    table = dbfread.DBF(path, load=True, parserclass=VfpParser, char_decode_errors='strict')
    rows = []
    for record in table.records:
        flags = bytes(record.get('_NullFlags', b''))
        bit = [0]

        def take():
            n = bit[0]
            bit[0] += 1
            return bool(flags) and bool((flags[n >> 3] >> (n & 7)) & 1)

        row = {}
        for field in table.fields:
            if field.type == '0':
                continue
            value = record[field.name]
            if field.type in 'VQ':
                data = value
                if take():
                    data = data[:data[-1]]
                binary = field.type == 'Q' or (field.reserved1 & 0xFF) & 0x04
                value = bytes(data) if binary else data.decode(table.encoding, 'strict')
            if (field.reserved1 & 0xFF) & 0x02 and take():
                value = None
            row[field.name.upper()] = plain(value)
        rows.append(row)
    print(json.dumps({'dbfread': rows}, ensure_ascii=False))


def write(folder):
    t = dbf.Table(folder + '/Theirs',
                  'qty N(10,2) null; note C(10) null; num I null; code C(20); price N(12,2); '
                  'rate F(10,4); coycode I; weight B; amount Y; saledate D; stamp T; active L; '
                  'notes M; fdesc M binary',
                  dbf_type='vfp', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append((decimal.Decimal('1.5'), 'café', 7, 'ABC', decimal.Decimal('1234.5'), 0.125, 1, 2.5,
              decimal.Decimal('19.99'), datetime.date(2024, 2, 29),
              datetime.datetime(2023, 12, 31, 23, 59, 58), True, 'memo €', '寿司 ♥'.encode('utf-8')))
    t.append((None, None, None, 'DEL', 0, 0, 2, 0, 0, None, None, False, '', b''))
    t.append((-2, '', 0, '', 0, 0, 3, 0, 0, None, None, False, '', b''))
    dbf.delete(t[1])
    t.close()


def write_old(folder):
    t = dbf.Table(folder + '/Fox2', 'code C(10); price N(10,2); rate F(8,3); notes M; d D; ok L',
                  dbf_type='fp', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('A1', decimal.Decimal('12.5'), 0.5, 'FoxPro memo é', datetime.date(1999, 12, 31), True))
    t.append(('B2', -1, 0, '', None, False))
    t.close()
    t = dbf.Table(folder + '/Dbase3', 'code C(10); price N(10,2); d D; ok L', dbf_type='db3', codepage='cp1252')
    t.open(dbf.READ_WRITE)
    t.append(('OLD', decimal.Decimal('3.25'), datetime.date(1990, 5, 6), False))
    t.close()


def verify(path, expected):
    with dbf.Table(path) as t:
        count = 0
        for record in t:
            for name in t.field_names:
                record[name]
            count += 1
    if count != expected:
        print('expected %d rows, found %d' % (expected, count))
        sys.exit(1)
    live = len(dbfread.DBF(path, load=True).records)
    print(json.dumps({'rows': count, 'live': live}))


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2])
    elif sys.argv[1] == 'read-dbf':
        read(sys.argv[2], with_dbfread=False)
    elif sys.argv[1] == 'read-vfp':
        read_vfp(sys.argv[2])
    elif sys.argv[1] == 'write':
        write(sys.argv[2])
    elif sys.argv[1] == 'write-old':
        write_old(sys.argv[2])
    elif sys.argv[1] == 'verify':
        verify(sys.argv[2], int(sys.argv[3]))
