// Money as integer cents. Parsing and printing work on the decimal digits, never on binary
// fractions, so 0.285 is 29 cents and 1.005 is 101 cents.

const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;
const RADIX = /^0[box][0-9a-f]+$/i;
const MAX_CENTS = BigInt(Number.MAX_SAFE_INTEGER);
const MAX_DIGITS = String(Number.MAX_SAFE_INTEGER).length;

// The cents of an amount typed by a person: blanks ignored, the first comma as the decimal
// point, the number forms a script reads ("+5", "1e3", "0x10"), halves rounded up. Null when
// the text is empty, not a number, negative, or too large to hold exactly.
export function parseMoneyCents(text: string): number | null {
  const compact = text.replace(/\s+/g, '').replace(',', '.');
  const cents = RADIX.test(compact) ? BigInt(compact) * 100n : decimalCents(compact);
  return cents === null || cents > MAX_CENTS ? null : Number(cents);
}

function decimalCents(text: string): bigint | null {
  const match = DECIMAL.exec(text);
  if (!match) return null;
  const [, sign, whole, fraction = '', exponent = '0'] = match;
  if (whole === '' && fraction === '') return null;
  const digits = (whole + fraction).replace(/^0+/, '');
  if (digits === '') return 0n;
  if (sign === '-') return null;
  // amount = digits × 10^shift cents
  const shift = Number(exponent) - fraction.length + 2;
  if (digits.length + shift > MAX_DIGITS) return null;
  if (shift >= 0) return BigInt(digits) * 10n ** BigInt(shift);
  if (-shift > digits.length) return 0n;
  const unit = 10n ** BigInt(-shift);
  const value = BigInt(digits);
  return value / unit + ((value % unit) * 2n >= unit ? 1n : 0n);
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
