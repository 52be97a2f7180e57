import { describe, expect, it } from 'vitest';
import { formatInvoiceHours, parseTaxBasisPoints } from './money';

describe('parseTaxBasisPoints', () => {
  it.each([
    ['', 0],
    ['  ', 0],
    ['0', 0],
    ['7,5', 750],
    ['7.5', 750],
    ['100', 10_000],
    ['0.125', 13],
    ['1.005', 101], // float products give 100
    ['0.285', 29], // float products give 28
    ['8.345', 835],
    ['99.995', 10_000],
    ['.5', 50],
    ['5.', 500],
    ['+5', 500],
    ['-0', 0],
    ['1e2', 10_000],
    ['0x10', 1600],
    ['0.004', 0],
    ['0.005', 1],
  ])('%j gives %j', (text, expected) => expect(parseTaxBasisPoints(text)).toBe(expected));

  it.each(['100.5', '100.0000001', '-1', '-0.5', '5%', 'abc', '1e3', '1,5,5', '.', 'Infinity', '1e999999', '0x65'])(
    '%j is invalid',
    (text) => expect(parseTaxBasisPoints(text)).toBeNull(),
  );
});

describe('formatInvoiceHours', () => {
  it.each([
    [5400, '1:30'],
    [3599, '1:00'],
    [29, '0:00'],
    [30, '0:01'],
  ])('%i s reads %s', (s, text) => expect(formatInvoiceHours(s)).toBe(text));
});
