import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { CaptureManaged, Settings } from '../../bridge/records';
import { BrandMark } from '../../components/BrandMark';
import { ArchiveIcon, CameraIcon, KeyboardIcon, MoonIcon, TimerIcon } from '../../components/icons';
import { IntervalValue, intervalText } from '../../components/IntervalValue';

type Props = {
  settings: Settings;
  policy: CaptureManaged | null;
  onChange: (patch: Partial<Settings>) => void;
};

type Option = { value: number; label: string };

function Row({ icon, label, note, children }: { icon: ReactNode; label: string; note?: string; children: ReactNode }) {
  return (
    <div className="onb-set-row">
      <span className="onb-set-ic">{icon}</span>
      <div className="onb-set-label">
        {label}
        {note ? <div className="vm-row__desc">{note}</div> : null}
      </div>
      {children}
    </div>
  );
}

// The capture switches and times, each change saved at once.
export function CaptureSetupStep({ settings, policy, onChange }: Props) {
  const { t } = useTranslation('settings');
  const minutes = (count: number) => t('minUnit', { count });
  const seconds = (count: number) => t('secUnit', { count });
  const duration = (s: number) => intervalText(t, s);

  const switchFor = (label: string, on: boolean, key: 'capture_screenshots' | 'count_keystrokes') => (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      className={on ? 'switch' : 'switch off'}
      onClick={() => onChange({ [key]: !on })}
    />
  );

  // A stored value that is not among the options is still shown, so the select never lies.
  const select = (label: string, value: number, options: Option[], key: keyof Settings, describe: (v: number) => string) => {
    const all = options.some((o) => o.value === value) ? options : [...options, { value, label: describe(value) }];
    return (
      <select
        className="onb-select"
        aria-label={label}
        value={value}
        onChange={(e) => onChange({ [key]: Number(e.target.value) })}
      >
        {all.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    );
  };

  const shots = settings.capture_screenshots === true;
  return (
    <>
      <BrandMark />
      <h1 className="login-title">{t('onboarding:step2.title')}</h1>
      <p className="login-sub">{t('onboarding:step2.subtitle')}</p>
      <div className="onb-set-list">
        <Row icon={<CameraIcon />} label={t('captureScreenshots')}>
          {switchFor(t('captureScreenshots'), shots, 'capture_screenshots')}
        </Row>
        <Row icon={<KeyboardIcon />} label={t('countKeystrokes')}>
          {switchFor(t('countKeystrokes'), settings.count_keystrokes === true, 'count_keystrokes')}
        </Row>
        {shots ? (
          settings.local_only === true ? (
            <Row icon={<TimerIcon />} label={t('screenshotInterval')}>
              {select(
                t('screenshotInterval'),
                settings.screenshot_interval_s,
                [60, 300, 600, 900].map((s) => ({ value: s, label: minutes(s / 60) })),
                'screenshot_interval_s',
                duration,
              )}
            </Row>
          ) : (
            <Row icon={<TimerIcon />} label={t('screenshotInterval')} note={t('screenshotIntervalManaged')}>
              <IntervalValue seconds={policy?.screenshot_interval_s} />
            </Row>
          )
        ) : null}
        {shots ? (
          <Row icon={<ArchiveIcon />} label={t('screenshotRetention')}>
            {select(
              t('screenshotRetention'),
              settings.screenshot_retention_days,
              [7, 30, 90].map((d) => ({ value: d, label: t('daysUnit', { count: d }) })),
              'screenshot_retention_days',
              (d) => t('daysUnit', { count: d }),
            )}
          </Row>
        ) : null}
        <Row icon={<MoonIcon />} label={t('idleThreshold')}>
          {select(
            t('idleThreshold'),
            settings.idle_threshold_s,
            [
              { value: 60, label: seconds(60) },
              { value: 180, label: minutes(3) },
              { value: 300, label: minutes(5) },
            ],
            'idle_threshold_s',
            duration,
          )}
        </Row>
      </div>
    </>
  );
}
