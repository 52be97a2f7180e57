// A size in bytes as a person reads it in their language: the number in the language's own form
// and the unit in its own words ("700 МБ", "5 Go"), in steps of 1024 up to the unit that keeps the
// number below 1024, with at most one decimal.

const UNITS = ['kilobyte', 'megabyte', 'gigabyte', 'terabyte'] as const;

const formatters = new Map<string, Intl.NumberFormat>();

function formatter(language: string, unit: string): Intl.NumberFormat {
  const key = `${language}|${unit}`;
  let found = formatters.get(key);
  if (!found) {
    // Whole bytes are written out ("512 bytes"), larger units short ("1.5 GB").
    const display = unit === 'byte' ? 'long' : 'short';
    found = new Intl.NumberFormat(language, { style: 'unit', unit, unitDisplay: display, maximumFractionDigits: 1 });
    formatters.set(key, found);
  }
  return found;
}

// `up`: a need ("free at least …") is never said smaller than it is.
export function formatSize(bytes: number, language: string, rounding: 'nearest' | 'up' = 'nearest'): string {
  const whole = Math.max(0, rounding === 'up' ? Math.ceil(bytes) : Math.round(bytes));
  if (whole < 1024) return formatter(language, 'byte').format(whole);
  const round = rounding === 'up' ? Math.ceil : Math.round;
  let value = whole;
  let unit = 0;
  for (;;) {
    value /= 1024;
    const shown = round(value * 10) / 10;
    if (shown < 1024 || unit === UNITS.length - 1) return formatter(language, UNITS[unit]).format(shown);
    unit += 1;
  }
}
