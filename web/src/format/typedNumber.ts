// The one grammar of numbers a person types into a field (and a script would read): an optional
// sign, digits with at most one decimal point and an exponent ("+1.5", ".5", "2e3"), or a whole
// number in base 2, 8 or 16 ("0b101", "0o17", "0x1f"). Callers first settle blanks and the comma.

const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;
const RADIX = /^0[box][0-9a-f]+$/i;

// value = digits × 10^(exponent − fractionLength); `digits` has no leading zeros ("" is zero).
export type TypedDecimal = { negative: boolean; digits: string; fractionLength: number; exponent: number };

export type TypedNumber = { radix: bigint } | { decimal: TypedDecimal };

// Null when the text is none of the forms (a point alone, "1.2.3", "-0x1", "").
export function readTypedNumber(text: string): TypedNumber | null {
  if (RADIX.test(text)) return { radix: BigInt(text) };
  const match = DECIMAL.exec(text);
  if (!match) return null;
  const [, sign, whole, fraction = '', exponent = '0'] = match;
  if (whole === '' && fraction === '') return null;
  return {
    decimal: {
      negative: sign === '-',
      digits: (whole + fraction).replace(/^0+/, ''),
      fractionLength: fraction.length,
      exponent: Number(exponent),
    },
  };
}

// digits × 10^shift as a whole number, halves rounded up (digits not empty).
export function roundHalfUp(digits: string, shift: number): bigint {
  if (shift >= 0) return BigInt(digits) * 10n ** BigInt(shift);
  if (-shift > digits.length) return 0n;
  const unit = 10n ** BigInt(-shift);
  const value = BigInt(digits);
  return value / unit + ((value % unit) * 2n >= unit ? 1n : 0n);
}
