type Props = {
  options: readonly string[];
  value: string | null | undefined;
  onChange: (option: string) => void;
  labels?: Readonly<Record<string, string>>;
};

// A row of options; the one equal to the value is marked. A click always reports its option.
export function SegmentedControl({ options, value, onChange, labels }: Props) {
  return (
    <div className="segmented">
      {options.map((option) => (
        <button
          key={option}
          type="button"
          className={option === value ? 'active' : undefined}
          aria-pressed={option === value}
          onClick={() => onChange(option)}
        >
          {labels?.[option] ?? option}
        </button>
      ))}
    </div>
  );
}
