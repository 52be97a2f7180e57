import { currentLanguage } from '../i18n';

// Money as integer cents. Parsing and printing work on the decimal digits, never on binary
// fractions, so 0.285 is 29 cents and 1.005 is 101 cents.

const DECIMAL = /^(\d*)(?:\.(\d*))?$/;
const MAX_CENTS = BigInt(Number.MAX_SAFE_INTEGER);

// The cents of an amount typed by a person: blanks ignored, the first comma as the decimal
// point, halves rounded up. Null when the text is empty, not a plain decimal, negative, or too
// large to hold exactly.
export function parseMoneyCents(text: string): number | null {
  const compact = text.replace(/\s+/g, '').replace(',', '.');
  const match = DECIMAL.exec(compact);
  if (!match) return null;
  const whole = match[1];
  const fraction = match[2] ?? '';
  if (whole === '' && fraction === '') return null;
  const padded = (fraction + '000').slice(0, 3);
  let cents = BigInt(whole || '0') * 100n + BigInt(padded.slice(0, 2));
  if (padded[2] >= '5') cents += 1n;
  return cents > MAX_CENTS ? null : Number(cents);
}

// Cents as an amount without grouping or trailing zeros: 4550 → "45.5", 5 → "0.05".
export function centsToText(cents: number | null | undefined): string {
  if (cents === null || cents === undefined || !Number.isFinite(cents)) return '';
  const { negative, digits, exponent } = decimalParts(cents);
  return (negative ? '-' : '') + plainDecimal(digits, exponent - 2);
}

// A number's shortest decimal form as its digits and the power of ten of the last digit.
function decimalParts(value: number): { negative: boolean; digits: string; exponent: number } {
  const text = String(Math.abs(value));
  const [mantissa, power = '0'] = text.split('e');
  const [whole, fraction = ''] = mantissa.split('.');
  return {
    negative: value < 0,
    digits: (whole + fraction).replace(/^0+(?=\d)/, ''),
    exponent: Number(power) - fraction.length,
  };
}

function plainDecimal(digits: string, exponent: number): string {
  if (exponent >= 0) return digits === '0' ? '0' : digits + '0'.repeat(exponent);
  const padded = digits.padStart(-exponent + 1, '0');
  const whole = padded.slice(0, exponent);
  const fraction = padded.slice(exponent).replace(/0+$/, '');
  return fraction ? `${whole}.${fraction}` : whole;
}

// An amount in a currency, in the conventions of the interface language; a code the formatter
// refuses gives the amount with two decimals and the code.
export function formatMoney(cents: number, currency: string): string {
  try {
    return new Intl.NumberFormat(currentLanguage() || 'en', { style: 'currency', currency }).format(cents / 100);
  } catch {
    return `${twoDecimals(cents)} ${currency}`;
  }
}

function twoDecimals(cents: number): string {
  const text = centsToText(Math.round(cents));
  const [whole, fraction = ''] = text.split('.');
  return `${whole}.${fraction.padEnd(2, '0')}`;
}
