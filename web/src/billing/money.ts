// Money as integer cents. Parsing and printing work on the decimal digits, never on binary
// fractions, so 0.285 is 29 cents and 1.005 is 101 cents.
import { type TypedDecimal, readTypedNumber, roundHalfUp } from '../format/typedNumber';

const MAX_CENTS = BigInt(Number.MAX_SAFE_INTEGER);
const MAX_DIGITS = String(Number.MAX_SAFE_INTEGER).length;

// The cents of an amount typed by a person: blanks ignored, the first comma as the decimal
// point, the number forms a script reads ("+5", "1e3", "0x10"), halves rounded up. Null when
// the text is empty, not a number, negative, or too large to hold exactly.
export function parseMoneyCents(text: string): number | null {
  const typed = readTypedNumber(text.replace(/\s+/g, '').replace(',', '.'));
  if (!typed) return null;
  const cents = 'radix' in typed ? typed.radix * 100n : decimalCents(typed.decimal);
  return cents === null || cents > MAX_CENTS ? null : Number(cents);
}

function decimalCents({ negative, digits, fractionLength, exponent }: TypedDecimal): bigint | null {
  if (digits === '') return 0n;
  if (negative) return null;
  // amount = digits × 10^shift cents
  const shift = exponent - fractionLength + 2;
  if (digits.length + shift > MAX_DIGITS) return null;
  return roundHalfUp(digits, shift);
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
