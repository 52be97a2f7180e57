import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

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

type RadioCardProps = { label: string; description: string; selected: boolean; disabled?: boolean; onSelect: () => void };

export function RadioCard({ label, description, selected, disabled, onSelect }: RadioCardProps) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      disabled={disabled}
      className={selected ? 'vemto-radio vemto-radio--on' : 'vemto-radio'}
      onClick={onSelect}
    >
      <span className="vemto-radio__mark" aria-hidden="true" />
      <span className="vemto-radio__text">
        <span className="vemto-radio__label">{label}</span>
        <span className="vemto-radio__desc">{description}</span>
      </span>
    </button>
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
