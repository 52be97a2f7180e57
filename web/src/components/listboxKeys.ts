// The option a key moves to in a list of `count` options, passing over those `skips` names: Up and
// Down stop at the ends, Home and End jump to them; null for any other key.
export function movedIndex(
  key: string,
  index: number,
  count: number,
  skips: (i: number) => boolean = () => false,
): number | null {
  if (count === 0) return null;
  const from = (start: number, step: number) => {
    for (let i = start; i >= 0 && i < count; i += step) if (!skips(i)) return i;
    return null;
  };
  switch (key) {
    case 'ArrowDown':
      return from(index + 1, 1) ?? index;
    case 'ArrowUp':
      return from(index - 1, -1) ?? index;
    case 'Home':
      return from(0, 1) ?? index;
    case 'End':
      return from(count - 1, -1) ?? index;
    default:
      return null;
  }
}
