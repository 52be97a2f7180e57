import { timesRounded } from '../decimal';

export const DEFAULT_CURRENCY = 'UZS';

// Seconds as hours:minutes to the nearest minute: 5,400 reads "1:30", 3,599 "1:00".
export function formatInvoiceHours(seconds: number): string {
  const minutes = Math.floor((seconds + 30) / 60);
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, '0')}`;
}

const NUMBER = /^([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$/i;
const RADIX = /^0[box][0-9a-f]+$/i;

// A tax rate in percent ("7,5") as basis points (750), computed on the decimal digits with halves
// rounded up; empty is 0; anything outside 0..100 or not a number is null.
export function parseTaxBasisPoints(input: string): number | null {
  const text = input.trim().replace(',', '.');
  if (text === '') return 0;
  if (RADIX.test(text)) {
    const whole = Number(text);
    return whole <= 100 ? whole * 100 : null;
  }
  const m = NUMBER.exec(text);
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return null;
  const fraction = m[3] ?? '';
  const exponent = Number(m[4] ?? '0');
  if (!Number.isSafeInteger(exponent) || Math.abs(exponent) > 400) return null;
  const digits = (m[2] + fraction).replace(/^0+/, '') || '0';
  if (digits !== '0' && m[1] === '-') return null;
  if (digits === '0') return 0;
  // value = digits × 10^(exponent − fraction length); points = value × 100
  const shift = exponent - fraction.length;
  if (digits.length + shift > 3) return null; // 1000 % and more
  const value =
    shift >= 0 ? { digits: BigInt(digits) * 10n ** BigInt(shift), scale: 0 } : { digits: BigInt(digits), scale: -shift };
  const hundred = 100n * 10n ** BigInt(value.scale);
  if (value.digits > hundred) return null;
  return Number(timesRounded(value, 100n));
}
