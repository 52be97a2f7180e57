import { readTypedNumber, roundHalfUp } from '../../format/typedNumber';

export const DEFAULT_CURRENCY = 'UZS';

// Seconds as hours:minutes to the nearest minute: 5,400 reads "1:30", 3,599 "1:00".
export function formatInvoiceHours(seconds: number): string {
  const minutes = Math.floor((seconds + 30) / 60);
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}`;
}

// A tax rate in percent ("7,5") as basis points (750), computed on the decimal digits with halves
// rounded up; empty is 0; anything outside 0..100 or not a number is null.
export function parseTaxBasisPoints(input: string): number | null {
  const text = input.trim().replace(',', '.');
  if (text === '') return 0;
  const typed = readTypedNumber(text);
  if (!typed) return null;
  if ('radix' in typed) return typed.radix <= 100n ? Number(typed.radix) * 100 : null;
  const { negative, digits, fractionLength, exponent } = typed.decimal;
  if (!Number.isSafeInteger(exponent) || Math.abs(exponent) > 400) return null;
  if (digits === '') return 0;
  if (negative) return null;
  // percent = digits × 10^shift; points = percent × 100
  const shift = exponent - fractionLength;
  if (digits.length + shift > 3) return null; // 1000 % and more
  const hundredth = roundHalfUp(digits, shift + 2);
  const overHundred =
    shift >= 0 ? BigInt(digits) * 10n ** BigInt(shift) > 100n : BigInt(digits) > 100n * 10n ** BigInt(-shift);
  return overHundred ? null : Number(hundredth);
}
