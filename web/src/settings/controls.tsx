import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useRovingFocus } from '../components/useRovingFocus';

// The building blocks of the settings screen.

export function SettingsSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section>
      <h2 className="vm-set__title">{title}</h2>
      <div className="vemto-card vm-set__card">{children}</div>
    </section>
  );
}

export function SettingsRow({ title, description, children }: { title: string; description?: string; children?: ReactNode }) {
  return (
    <div className="vm-row">
      <div className="vm-row__main">
        <div className="vm-row__title">{title}</div>
        {description ? <div className="vm-row__desc">{description}</div> : null}
      </div>
      <div className="vm-row__control">{children}</div>
    </div>
  );
}

type ToggleProps = { checked: boolean; disabled?: boolean; label: string; onChange: (checked: boolean) => void };

export function ToggleSwitch({ checked, disabled, label, onChange }: ToggleProps) {
  return (
    <label className={checked ? 'vemto-switch vemto-switch--on' : 'vemto-switch'}>
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
      />
      <span className="vemto-switch__track">
        <span className="vemto-switch__knob" />
      </span>
    </label>
  );
}

type RadioCardOption = { value: string; label: string; description: string };
type RadioCardsProps = { label: string; options: RadioCardOption[]; value: string; onSelect: (value: string) => void };

// A radio group of cards: one Tab stop, the arrows choose.
export function RadioCards({ label, options, value, onSelect }: RadioCardsProps) {
  const item = useRovingFocus({
    count: options.length,
    current: options.findIndex((o) => o.value === value),
    onMove: (index) => onSelect(options[index]!.value),
  });
  return (
    <div className="vm-set__modes" role="radiogroup" aria-label={label}>
      {options.map((o, index) => (
        <button
          key={o.value}
          {...item(index)}
          type="button"
          role="radio"
          aria-checked={o.value === value}
          className={o.value === value ? 'vemto-radio vemto-radio--on' : 'vemto-radio'}
          onClick={() => onSelect(o.value)}
        >
          <span className="vemto-radio__mark" aria-hidden="true" />
          <span className="vemto-radio__text">
            <span className="vemto-radio__label">{o.label}</span>
            <span className="vemto-radio__desc">{o.description}</span>
          </span>
        </button>
      ))}
    </div>
  );
}

export function RequirementValue({ enabled }: { enabled: boolean | null | undefined }) {
  const { t } = useTranslation('permissions');
  const text =
    typeof enabled !== 'boolean' ? t('settings:screenshotIntervalUnavailable') : enabled ? t('timerGate.required') : t('off');
  return <span className="vm-readonly">{text}</span>;
}

export function normalizeScreenshotMode(mode: string | null | undefined): 'privacy' | 'normal' {
  return mode === 'normal' || mode === 'full_screen' ? 'normal' : 'privacy';
}
