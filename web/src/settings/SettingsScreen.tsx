import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../bridge/failureMessage';
import { isBoolean, useRemembered } from '../bridge/pageMemory';
import type { CaptureManaged, Settings } from '../bridge/records';
import { appVersion } from '../bridge/window';
import { ArrowRightIcon, KeyIcon } from '../components/icons';
import { FailureNotice } from '../components/FailureNotice';
import { ScreenNotice } from '../components/ScreenNotice';
import { announce } from '../components/LiveRegion';
import { LANGUAGES, SHELL_TEXT_KEYS, pickLanguage, selectedLanguage } from '../i18n';
import { CaptureSections } from './CaptureSections';
import { SettingsRow, SettingsSection, ToggleSwitch } from './controls';
import { ExportSection } from './ExportSection';
import { SelectMenu } from './SelectMenu';
import { SkipListDialog } from './SkipListDialog';
import { UpdateSection } from './UpdateSection';
import { useLinkInfo } from './useLinkInfo';

type Props = {
  settings: Settings | null | undefined;
  captureManaged: CaptureManaged | null | undefined;
  workspaceTracking: boolean;
  onChange: (patch: Partial<Settings>, onFailure?: (failure: unknown) => void) => Promise<boolean>;
  onOpenPermissions: () => void;
};

// Renders the root's settings and hands every change to the root, one patch per action.
export default function SettingsScreen({ settings, captureManaged, workspaceTracking, onChange, onOpenPermissions }: Props) {
  const { t } = useTranslation('settings');
  const [version, setVersion] = useState('');
  // An open list outlives a page built again, with what was typed in it.
  const [skipListOpen, setSkipListOpen] = useRemembered('settings.skip-list-open', () => false, isBoolean);
  const { link, categories } = useLinkInfo(workspaceTracking);
  const [saveFailure, setSaveFailure] = useState<ShownFailure | null>(null);

  useEffect(() => {
    let current = true;
    void appVersion().then((v) => current && setVersion(v));
    return () => {
      current = false;
    };
  }, []);

  if (!settings) return <p className="muted">{t('loading')}</p>;
  // The switch keeps the focus: a failure is said through the live region and stays in sight below.
  const sayFailure = (failure: unknown) => {
    const shown = failureMessage(t, 'settings', failure);
    setSaveFailure(shown);
    announce(shown.sentence);
  };
  const change = (patch: Partial<Settings>) =>
    void onChange(patch, sayFailure).then((saved) => {
      if (!saved) return;
      setSaveFailure(null);
      announce(t('common:announce.saved'));
    });

  return (
    <div className="vm-set">
      <SettingsSection title={t('general')}>
        <SettingsRow title={t('displayLanguage')}>
          <SelectMenu
            label={t('displayLanguage')}
            width={200}
            value={selectedLanguage()}
            options={LANGUAGES.map((l) => ({ value: l.code, label: l.label }))}
            onChange={(code) => void pickLanguage(code)}
          />
        </SettingsRow>
        <SettingsRow title={t(SHELL_TEXT_KEYS.hideDock)} description={t(SHELL_TEXT_KEYS.hideDockDesc)}>
          <ToggleSwitch label={t(SHELL_TEXT_KEYS.hideDock)} checked={settings.hide_dock} onChange={(on) => change({ hide_dock: on })} />
        </SettingsRow>
        <SettingsRow title={t('launchOnLogin')} description={t('launchOnLoginDesc')}>
          <ToggleSwitch
            label={t('launchOnLogin')}
            checked={settings.launch_on_login}
            onChange={(on) => change({ launch_on_login: on })}
          />
        </SettingsRow>
        {settings.launch_on_login ? (
          <SettingsRow title={t('launchMinimized')} description={t(SHELL_TEXT_KEYS.launchMinimizedDesc)}>
            <ToggleSwitch
              label={t('launchMinimized')}
              checked={settings.launch_minimized}
              onChange={(on) => change({ launch_minimized: on })}
            />
          </SettingsRow>
        ) : null}
      </SettingsSection>
      <UpdateSection version={version} />
      <CaptureSections
        settings={settings}
        captureManaged={captureManaged}
        workspaceTracking={workspaceTracking}
        categories={categories}
        onChange={change}
        onManageSkipList={() => setSkipListOpen(true)}
      />
      <SettingsSection title={t('privacy')}>
        {!workspaceTracking ? (
          <SettingsRow title={t('storeDomainOnly')} description={t('storeDomainOnlyDesc')}>
            <ToggleSwitch label={t('storeDomainOnly')} checked={settings.domain_only} onChange={(on) => change({ domain_only: on })} />
          </SettingsRow>
        ) : null}
        <SettingsRow title={t('permissionsCaptured')}>
          <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--ghost" onClick={onOpenPermissions}>
            {t(SHELL_TEXT_KEYS.permissionsButton)}
            <ArrowRightIcon />
          </button>
        </SettingsRow>
      </SettingsSection>
      {!workspaceTracking ? (
        <SettingsSection title={t('browserLink')}>
          <SettingsRow title={t('ingestPort')}>
            <span className="vm-readonly num">
              {link === null ? '…' : link.port === null ? t('noFreePort') : `127.0.0.1 : ${link.port}`}
            </span>
          </SettingsRow>
          <SettingsRow title={t('pairingToken')}>
            {link?.token_active ? (
              <span className="vemto-badge vemto-badge--positive">
                <KeyIcon />
                {t('tokenActive')}
              </span>
            ) : (
              <span className="vemto-badge vemto-badge--negative">{t('tokenNone')}</span>
            )}
          </SettingsRow>
        </SettingsSection>
      ) : null}
      <ExportSection />
      {saveFailure ? (
        <ScreenNotice>
          <FailureNotice failure={saveFailure} keepFocus className="vm-set__failure" />
        </ScreenNotice>
      ) : null}
      {skipListOpen ? (
        <SkipListDialog
          list={settings.screenshot_skip_apps}
          categories={categories}
          onSave={(list) => change({ screenshot_skip_apps: list })}
          onClose={() => setSkipListOpen(false)}
        />
      ) : null}
    </div>
  );
}
