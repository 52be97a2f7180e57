// The logo of the setup screens: a circle crossed by a pulse line, in white on the brand square.
export function BrandMark() {
  return (
    <span className="brand-mark" aria-hidden="true">
      <svg viewBox="0 0 24 24" width="24" height="24" fill="none" stroke="#fff" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round">
        <circle cx="12" cy="12" r="9" />
        <path d="M3 12h4.5l1.5-2.5 3 6 2.5-6 1.5 2.5H21" />
      </svg>
    </span>
  );
}
