// The geometry of a sparkline: 38 × 18, values scaled into y 3…15, a Catmull-Rom curve.
export const SPARK_WIDTH = 38;
export const SPARK_HEIGHT = 18;

export type Point = { x: number; y: number };

export function sparkPoints(values: readonly number[]): Point[] {
  const n = values.length;
  if (n < 2) return [];
  const lo = Math.min(...values);
  const hi = Math.max(...values);
  const range = hi - lo || 1;
  return values.map((v, i) => ({ x: 3 + (i * 32) / (n - 1), y: 3 + 12 * (1 - (v - lo) / range) }));
}

function fmt(n: number): string {
  return String(Math.round(n * 100) / 100);
}

export function sparkLinePath(points: readonly Point[]): string {
  if (points.length < 2) return '';
  const at = (k: number) => points[Math.max(0, Math.min(points.length - 1, k))];
  let d = `M${fmt(points[0].x)},${fmt(points[0].y)}`;
  for (let i = 0; i < points.length - 1; i++) {
    const [p0, p1, p2, p3] = [at(i - 1), at(i), at(i + 1), at(i + 2)];
    const a = { x: p1.x + (p2.x - p0.x) / 6, y: p1.y + (p2.y - p0.y) / 6 };
    const b = { x: p2.x - (p3.x - p1.x) / 6, y: p2.y - (p3.y - p1.y) / 6 };
    d += ` C${fmt(a.x)},${fmt(a.y)} ${fmt(b.x)},${fmt(b.y)} ${fmt(p2.x)},${fmt(p2.y)}`;
  }
  return d;
}

export function sparkGradientId(color: string): string {
  return 'sp-' + color.replace(/[^A-Za-z0-9]/g, '');
}
