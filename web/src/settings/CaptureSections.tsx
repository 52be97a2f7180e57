import { useTranslation } from 'react-i18next';
import type { CaptureManaged, PrivacyAppCategory, Settings } from '../bridge/records';
import { IntervalValue } from '../components/IntervalValue';
import { RadioCards, RequirementValue, SettingsRow, SettingsSection, ToggleSwitch, normalizeScreenshotMode } from './controls';
import { SelectMenu } from './SelectMenu';
import { everyApp } from './skipList';

type Props = {
  settings: Settings;
  captureManaged: CaptureManaged | null | undefined;
  workspaceTracking: boolean;
  categories: PrivacyAppCategory[];
  onChange: (patch: Partial<Settings>) => unknown;
  onManageSkipList: () => void;
};

// The capture part of the screen in the one layout that fits the mode and the workspace policy.
export function CaptureSections(p: Props) {
  if (p.workspaceTracking) return <TaskModeCapture policy={p.captureManaged} />;
  if (p.captureManaged?.managed && !p.captureManaged.allow_employee_override) {
    return <LockedCapture interval={p.captureManaged.screenshot_interval_s} />;
  }
  return <OwnCapture {...p} />;
}

function TaskModeCapture({ policy }: { policy: CaptureManaged | null | undefined }) {
  const { t } = useTranslation('settings');
  return (
    <SettingsSection title={t('capture')}>
      <p className="vm-row vm-set__notice">{t('workspaceTrackingNotice')}</p>
      <SettingsRow title={t('screenshots')}>
        <RequirementValue enabled={policy?.require_screenshots} />
      </SettingsRow>
      {policy?.require_screenshots ? (
        <SettingsRow title={t('screenshotInterval')}>
          <IntervalValue seconds={policy.screenshot_interval_s} />
        </SettingsRow>
      ) : null}
      <SettingsRow title={t('permissions:timerGate.activityCounts')}>
        <RequirementValue enabled={policy?.require_activity_counts} />
      </SettingsRow>
      <SettingsRow title={t('permissions:timerGate.browser')}>
        <RequirementValue enabled={policy?.require_browser_urls} />
      </SettingsRow>
    </SettingsSection>
  );
}

function LockedCapture({ interval }: { interval: number | null }) {
  const { t } = useTranslation('settings');
  return (
    <SettingsSection title={t('capture')}>
      <p className="vm-row muted vm-set__notice">{t('managedNotice')}</p>
      <SettingsRow title={t('screenshotInterval')} description={t('screenshotIntervalManaged')}>
        <IntervalValue seconds={interval} />
      </SettingsRow>
    </SettingsSection>
  );
}

function OwnCapture({ settings, captureManaged, categories, onChange, onManageSkipList }: Props) {
  const { t } = useTranslation('settings');
  const minutes = (count: number) => t('minUnit', { count });
  const mode = normalizeScreenshotMode(settings.screenshot_mode);
  const chooseMode = (next: 'privacy' | 'normal') => {
    const prefill = next === 'privacy' && settings.screenshot_skip_apps.length === 0 && categories.length > 0;
    onChange(prefill ? { screenshot_mode: next, screenshot_skip_apps: everyApp(categories) } : { screenshot_mode: next });
  };
  return (
    <>
      <SettingsSection title={t('screenshots')}>
        <SettingsRow title={t('captureScreenshots')}>
          <ToggleSwitch
            label={t('captureScreenshots')}
            checked={settings.capture_screenshots}
            onChange={(on) => onChange({ capture_screenshots: on })}
          />
        </SettingsRow>
        {settings.capture_screenshots ? (
          <>
            <SettingsRow title={t('screenshotMode')} description={t('screenshotModeDesc')}>
              <RadioCards
                label={t('screenshotMode')}
                value={mode}
                onSelect={(next) => chooseMode(next === 'privacy' ? 'privacy' : 'normal')}
                options={[
                  { value: 'privacy', label: t('modePrivacy'), description: t('modePrivacyDesc') },
                  { value: 'normal', label: t('modeNormal'), description: t('modeNormalDesc') },
                ]}
              />
            </SettingsRow>
            {mode === 'privacy' ? (
              <SettingsRow title={t('skipApps')} description={t('skipAppsDesc')}>
                <span className="vm-readonly">{t('skipAppsCount', { count: settings.screenshot_skip_apps.length })}</span>
                <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--secondary" onClick={onManageSkipList}>
                  {t('skipAppsManage')}
                </button>
              </SettingsRow>
            ) : null}
            {settings.local_only ? (
              <SettingsRow title={t('screenshotInterval')}>
                <SelectMenu
                  label={t('screenshotInterval')}
                  width={140}
                  value={settings.screenshot_interval_s}
                  options={[60, 300, 600, 900].map((s) => ({ value: s, label: minutes(s / 60) }))}
                  onChange={(v) => onChange({ screenshot_interval_s: v })}
                />
              </SettingsRow>
            ) : (
              <SettingsRow title={t('screenshotInterval')} description={t('screenshotIntervalManaged')}>
                <IntervalValue seconds={captureManaged?.screenshot_interval_s} />
              </SettingsRow>
            )}
            <SettingsRow title={t('screenshotRetention')}>
              <SelectMenu
                label={t('screenshotRetention')}
                width={140}
                value={settings.screenshot_retention_days}
                options={[7, 30, 90].map((d) => ({ value: d, label: t('daysUnit', { count: d }) }))}
                onChange={(v) => onChange({ screenshot_retention_days: v })}
              />
            </SettingsRow>
          </>
        ) : null}
      </SettingsSection>
      <SettingsSection title={t('capture')}>
        <SettingsRow title={t('countKeystrokes')} description={t('countKeystrokesDesc')}>
          <ToggleSwitch
            label={t('countKeystrokes')}
            checked={settings.count_keystrokes}
            onChange={(on) => onChange({ count_keystrokes: on })}
          />
        </SettingsRow>
        <SettingsRow title={t('idleThreshold')}>
          <SelectMenu
            label={t('idleThreshold')}
            width={140}
            value={settings.idle_threshold_s}
            options={[
              { value: 60, label: t('secUnit', { count: 60 }) },
              { value: 180, label: minutes(3) },
              { value: 300, label: minutes(5) },
            ]}
            onChange={(v) => onChange({ idle_threshold_s: v })}
          />
        </SettingsRow>
      </SettingsSection>
    </>
  );
}
