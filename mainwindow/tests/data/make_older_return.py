#!/usr/bin/env python3
"""Writes return_87.dat: a return data file of year 87 as the program of that
format keeps it (plain records of the older interchange format, UTF-8 text
in the received shape), of the taxpayer A123456789 with a child and a salary."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'exchange', 'tests', 'data'))
import make_repair_fixtures as maker  # noqa: E402

PAYER = {'RecordID': 'ZVR01', 'YR': '087', 'TAX_PAYER': '舊年度', 'IDN': 'A123456789', 'BIRTH': '060',
         'HSN': 'A', 'TOWN': '01', 'VILL': '02', 'LIN': '003', 'ADDR': '台北市中山路1號', 'RENT': 'N',
         'COMU_HSN': 'A', 'COMU': '台北市中山路1號', 'TEL_D': '02-23456789', 'EMAIL': 'a@b.tw'}
CHILD = {'RecordID': 'ZVR03', 'NM': '舊小孩', 'IDN': 'C123456789', 'TITLE': '1', 'YR': '095'}
SALARY = {'RecordID': 'ZVR04', 'INCM_CN': '3', 'INCM_FMT': '500', 'INCM_NO': '0', 'IDN': 'A123456789',
          'LOSN': '公司', 'BAN': '12345678', 'INCM_AMT': '480000', 'WH_TAX': '0'}


def main():
    records = [maker.received('ZVR01DL', PAYER), maker.received('ZVR03DL', CHILD),
               maker.received('ZVR04', SALARY)]
    with open(os.path.join(HERE, 'return_87.dat'), 'wb') as f:
        f.write(b''.join(records))


if __name__ == '__main__':
    main()
