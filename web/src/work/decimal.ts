// Exact decimal arithmetic on digit texts, so that halves round up as written (1.0005 is not
// 1.000499999… here).
export type Decimal = { digits: bigint; scale: number }; // value = digits / 10^scale

const TEN = 10n;

// "12", "1.5" (digits required before a point, optional after it only when present).
export function parseDecimal(text: string): Decimal | null {
  const m = /^(\d+)(?:\.(\d+))?$/.exec(text);
  if (!m) return null;
  const fraction = m[2] ?? '';
  return { digits: BigInt(m[1] + fraction), scale: fraction.length };
}

// value × factor rounded to a whole number, halves up (value is not negative).
export function timesRounded(value: Decimal, factor: bigint): bigint {
  const unit = TEN ** BigInt(value.scale);
  return (value.digits * factor * 2n + unit) / (2n * unit);
}
