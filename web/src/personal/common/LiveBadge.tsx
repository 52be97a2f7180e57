export function LiveBadge({ text }: { text: string }) {
  return (
    <span className="vm-live">
      <span className="vm-live__dot" />
      {text}
    </span>
  );
}
