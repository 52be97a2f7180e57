// The web-analytics measurement id: "G-" and ten capital letters or digits. Anything else is
// refused, which also keeps the id safe to place inside the analytics frame's markup.
const MEASUREMENT_ID = /^G-[A-Z0-9]{10}$/;

export function isMeasurementId(value: unknown): value is string {
  return typeof value === 'string' && MEASUREMENT_ID.test(value);
}
