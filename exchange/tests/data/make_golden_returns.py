#!/usr/bin/env python3
"""Writes the golden return record files of the save tests from the listed
layouts (return_layouts.txt) and the values below, on their own: every field
is left-aligned and filled with blanks, but YR of ZVR01 and AMOUNT of ZVR13,
which are right-aligned and filled with "0"; texts are Big5 (CP950).

The values are those the writing rules give for the tests' household
(SaveFileTest.cpp, EnterFullHousehold and the card payments); the records of
the computation (10, 11, 12, 15, 17's figures, 22, 24's sums, 26 to 30) hold
the figures the computation gives that household. The trailer's build fields
(flags, version, program time) and its system text are placeholders that the
test replaces with the values of the running build."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ZERO_FILLED = {('ZVR01', 'YR'), ('ZVR13', 'AMOUNT')}


def layouts():
    fields = {}
    with open(os.path.join(HERE, 'return_layouts.txt'), encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            layout, name, offset, size = line.rstrip('\n').split('\t')
            fields.setdefault(layout, []).append((name, int(offset), int(size)))
    return fields


LAYOUTS = layouts()


def record(rtype, values):
    layout = 'ZVR%02d' % rtype
    values = dict(values, RecordID=layout)
    known = {name for name, _, _ in LAYOUTS[layout]}
    assert set(values) <= known, (layout, set(values) - known)
    out = b''
    for name, offset, size in LAYOUTS[layout]:
        assert len(out) == offset, (layout, name)
        raw = values.get(name, '').encode('cp950')
        assert len(raw) <= size, (layout, name, raw)
        fill = size - len(raw)
        out += b'0' * fill + raw if (layout, name) in ZERO_FILLED else raw + b' ' * fill
    return out


def zeros(rtype, *skip):
    return {name: '0' for name, _, _ in LAYOUTS['ZVR%02d' % rtype][1:] if name not in skip}


def trailer(count, pay_type='1'):
    return (0, {'FILE_YR': '2017', 'FILE_TP': 'I', 'FILE_PrivateBuild': 'N', 'FILE_DebugBuild': 'N',
                'FILE_PreRelease': 'N', 'FILE_SpecialBuild': 'N', 'FILE_VERSION': '000.000.000.000',
                'FILE_CRT_DATE': '19700101000000', 'OS_TP': 'W', 'OS_VERSION': 'placeholder',
                'saveMode': 'N', 'zvrCount': str(count), 'flgDload': '0', 'flgDelay': '0',
                'PayType': pay_type, 'STOCK_MK1': '1'})


def write(name, records):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(b''.join(record(t, v) for t, v in records))


# Amount fields of the sets that hold 0 when nothing was entered.
BASIC_AMOUNTS = ['FLG_TPS_INCM_T', 'FLG_SPOUS_INCM_T', 'PAYER_PROC_AMT', 'PAYER_PROC_DED', 'PAYER_SALY_AMT',
                 'PAYER_SALY_DED', 'PAYER_SAVING_AMT', 'PAYER_SAVING_DED', 'SPOUS_PROC_AMT', 'SPOUS_PROC_DED',
                 'SPOUS_SALY_AMT', 'SPOUS_SALY_DED', 'SPOUS_SAVING_AMT', 'SPOUS_SAVING_DED', 'PAYER_PROC_INCM',
                 'SPOUS_PROC_INCM']


def basic(**values):
    return (1, dict({name: '0' for name in BASIC_AMOUNTS}, YR='105', **values))


def one_record_types(calc, calc_all, totals, basic_tax, secu, ways, detail):
    """The records every return holds from ZVR08 on, up to ZVR30 (without the
    item records between them)."""
    return {8: (8, zeros(8, 'ITEM_A_Calc', 'ITEM_E_Calc')), 10: (10, detail), 11: (11, calc), 12: (12, calc_all),
            15: (15, totals), 17: (17, basic_tax), 22: (22, secu),
            26: (26, ways[0]), 27: (27, ways[1]), 28: (28, ways[2]), 29: (29, ways[3]), 30: (30, ways[4])}


def empty_return():
    one = one_record_types(
        calc={'CALC_TP': 'A', 't1': '0', 't2': '85000', 't3': '90000', 't4': '0'},
        calc_all=zeros(12),
        totals=dict(zeros(15), GENE_DED='90000'),
        basic_tax=zeros(17),
        secu=dict(zeros(22), RATE='15'),
        ways=[dict(zeros(26), a2='5'), zeros(27), zeros(28), zeros(29), zeros(30)],
        detail=zeros(10))
    records = [basic(TEL_D='-#'), (2, {'STUS': '0', 'AMT': '0'}), one[8], one[10], one[11], one[12], one[15],
               one[17], (20, {}), (21, {'ADDRNAME': 'ADDR'}), (21, {'ADDRNAME': 'COMU'}), one[22],
               one[26], one[27], one[28], one[29], one[30]]
    return records + [trailer(len(records) + 1)]


PAYER, SPOUSE, CHILD1, CHILD2 = 'A123456789', 'B223456789', 'C123456789', 'D123456789'


def dependant(name, idn, year):
    return (3, dict(zeros(3, 'NM', 'IDN', 'TITLE', 'YR', 'SCHL', 'RESD', 'DEP_DISAB', 'DISAB_DOWNLOAD',
                          'EDU_DOWNLOAD', 'DL_CERTTP'),
                    NM=name, IDN=idn, TITLE='1', YR=year, EXEMP='85000', DEP_DISAB='N'))


def income(cn, fmt, no, idn, losn, amount, seqno):
    values = dict(zeros(4, 'INCM_CN', 'INCM_FMT', 'INCM_NO', 'INCM_SC', 'IDN', 'LOSN', 'BAN', 'SEQNO', 'ACC_CASE_MK'),
                  INCM_CN=cn, INCM_FMT=fmt, IDN=idn, LOSN=losn, BAN='12345678', INCM_AMT=amount, SEQNO=seqno)
    if no:
        values['INCM_NO'] = no
    return (4, values)


def deduction(kind, amount, **values):
    return (5, dict({'DED_TP': kind, 'IDN': PAYER, 'AMT': amount, 'DEDUCT_AMT': '0', 'FLG_NOTPROVE': 'N'},
                    **values))


def rental_costs(losn):
    return (9, dict(zeros(9, 'LOSN'), LOSN=losn))


def securities(seqno, idn, amount):
    gain = int(amount) > 0
    return (23, {'SEQNO': seqno, 'INCM_CN': '7', 'INCM_FMT': '55A', 'INCM_NO': '1', 'SCTS_INCM_DSTG': '1',
                 'SCTS_INCM_TP': '1', 'IDN': idn, 'SCTS_NM': '股票', 'SCTS_NUM': '0', 'RVNU_TOT': '0',
                 'ESSTL_EXP': '0', 'INCM_TOT': amount if gain else '0',
                 'INCM_LOSS_AMT': '0' if gain else str(-int(amount)), 'LONG_HOLD_INCM': '0'})


def household(upload):
    detail = dict(zeros(10), DONATE_AMT='1000', DONATE_DED='1000', GOV_ITEM_DON_AMT='1000',
                  GOV_ITEM_DON_DED='1000', HOU_AMT='2000', RENT_AMT='3000')
    one = one_record_types(
        calc={'CALC_TP': 'A', 't1': '400000', 't2': '340000', 't3': '338000', 't4': '0'},
        calc_all=dict(zeros(12), c7='45', Pay='45'),
        totals=dict(zeros(15), GENE_DED='180000', SLRY_DED='128000', SAVING_DED='30000'),
        basic_tax=dict(zeros(17), INS_PAYMENT='700', BASE_INCM_TOT='700'),
        secu={'GF': '300', 'GG': '0', 'GH': '300', 'RATE': '15', 'GJ': '45'},
        ways=[dict(zeros(26), a2='5'),
              dict(zeros(27), b2='85000', b6='5', b13='5'),
              dict(zeros(28), c1='150000', c2='85000', c3='128000', c6='5', c13='5'),
              dict(zeros(29), d1='220000', d2='85000', d7='135000', d8='5', d10='6750', d11='400000',
                   d17='255000', d18='338000', d13='5', d16='6750'),
              dict(zeros(30), e1='180000', e2='85000', e3='128000', e5='30000', e8='5', e11='400000',
                   e17='255000', e18='180000', e13='5')],
        detail=detail)
    records = [
        # Salary 150000 (deduction up to 128000), savings 30000 under way "A".
        basic(TAX_PAYER='王大明', IDN=PAYER, BIRTH='065', SPOUS='林美麗', SPOUS_IDN=SPOUSE, SPOUS_BIRTH='067',
              HSN='A', TEL_D='02-23456789#12', FLG_TPS_INCM_T='180000', FLG_SPOUS_INCM_T='220000',
              PAYER_SALY_AMT='150000', PAYER_SALY_DED='128000', PAYER_SAVING_AMT='30000',
              PAYER_SAVING_DED='30000'),
        (2, {'STUS': '2', 'AMT': '45'}),
        dependant('王小明', CHILD1, '095'),
        dependant('王小華', CHILD2, '098'),
        income('3', '500', '0', PAYER, '公司甲', '150000', '1'),
        income('4', '5A0', '0', PAYER, '銀行', '30000', '2'),
        income('5', '512', '', SPOUSE, '房屋一000', '100000', '3'),
        income('5', '512', '', SPOUSE, '房屋二001', '120000', '4'),
        deduction('06', '2000', LAND_NO='1234567A'),
        deduction('07', '3000', LAND_ADD='台北市', LAND_HSN='A'),
        deduction('15', '1000', LAND_ADD='1234XXXX某基金會'),
        (6, dict(zeros(6, 'NM', 'IDN', 'CO', 'BAN', 'DOCU_NO', 'GET_DATE', 'NEW_INVEST', 'DED_ORDER'),
                 NM='王大明', IDN=PAYER, CO='公司', GET_DATE='1040101', DED_ORDER='1')),
        # Sold in 104: the amounts of last year's sales.
        (7, {'REBUY_PRICE': '0', 'SALE_YR': '1040501', 'SALE_PRICE': '9000000', 'PRE_HOUSE_AMT': '500',
             'PRE_AMT': '300', 'AMT': '200', 'INCOMSEQNO': '0'}),
        one[8],
        rental_costs('房屋一000'),
        rental_costs('房屋二001'),
        one[10], one[11], one[12], one[15], one[17],
        (18, {'INCM_CN': '0', 'INCM_FMT': '89A', 'INCM_NO': '01', 'IDN': PAYER, 'RVNU_AMT': '0', 'COST': '0',
              'INCM_AMT': '700', 'INCOMSEQNO': '0'}),
        # The computation's own basic-tax item of the investment.
        (18, {'INCM_CN': '0', 'INCM_FMT': '89C', 'INCM_NO': '12', 'RVNU_AMT': '0', 'COST': '0',
              'INCM_AMT': '1000', 'INCOMSEQNO': '0'}),
        (20, {'IDN': PAYER}),
        (21, {'ADDRNAME': 'ADDR'}),
        (21, {'ADDRNAME': 'COMU'}),
        one[22],
        securities('0', PAYER, '1000'),
        securities('1', SPOUSE, '-500'),
        securities('2', PAYER, '200'),
        (24, dict(zeros(24, 'SEQNO', 'IDN'), SEQNO='0', IDN=PAYER, STK_HOLD_INCM_A='1200', SCTS_TRADE_INCM='300',
                  FLG_COST_INCM='300')),
        (24, dict(zeros(24, 'SEQNO', 'IDN'), SEQNO='1', IDN=SPOUSE, STK_HOLD_INCM_A='-500',
                  SCTS_TRADE_INCM='-500')),
        one[26], one[27], one[28], one[29], one[30],
        (31, {'DED_TP': '02', 'IDN': PAYER, 'DOWNLOAD_AMT': '900'}),
        (98, {'LEVEL': '5', 'OPINION': '很好'}),
    ]
    if upload:
        records += [
            (13, {'IDN': PAYER, 'CARD_NO': '4311123412341234', 'VALID_DATE': '1228', 'TAX_NO': 'T01',
                  'CITY_CODE': 'A012', 'AMOUNT': '5000', 'AUTHORIZE': '123456', 'AUTH_DATE': '1060501'}),
            (19, {'TxnNo': 'T1', 'PaymentType': '1', 'LastStan': '000123', 'TaxMonth': '10605', 'CityID': 'A',
                  'OrgID': '2', 'TownID': '01', 'IdnBan': PAYER, 'PayedAmount': '5000', 'TxnAmount': '5000',
                  'RCode': '0', 'PaymentDeadline': '1060531', 'VER': '1'}),
        ]
    return records + [trailer(len(records) + 1)]


if __name__ == '__main__':
    write('golden_empty.dat', empty_return())
    write('golden_household.dat', household(upload=False))
    write('golden_household_upload.dat', household(upload=True))
