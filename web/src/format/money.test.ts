import { describe, expect, it } from 'vitest';
import i18n from '../i18n';
import { formatMoney } from './money';

describe('formatMoney', () => {
  it('formats in the interface language', async () => {
    await i18n.changeLanguage('en');
    expect(formatMoney(4550, 'USD')).toBe('$45.50');
    expect(formatMoney(123_456, 'USD')).toBe('$1,234.56');
    await i18n.changeLanguage('fr');
    expect(formatMoney(123_456, 'EUR').replace(/\s/g, ' ')).toBe('1 234,56 €');
    await i18n.changeLanguage('en');
  });

  it.each([
    [1250, 'XX', '12.50 XX'],
    [1250, '', '12.50 '],
    [5, '', '0.05 '],
    [-1250, 'X1', '-12.50 X1'],
  ])('falls back to two decimals for %d in %j', (cents, code, text) => {
    expect(formatMoney(cents, code)).toBe(text);
  });
});
