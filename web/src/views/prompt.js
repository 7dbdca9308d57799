// The one-field dialog: a title, one text field and Save. Used where a single name is asked for.

import { L } from '../i18n.js';
import { esc } from '../format.js';
import { modal, closeModal } from '../shell.js';

// Opens the dialog; Save or Enter in the field closes it and, when the trimmed text is not empty,
// runs `action` with that text, once per confirmation.
export function promptModal(title, value, placeholder, action) {
  modal(`<div class="modal">
  <h3>${esc(title)}</h3>
  <input id="pmInput" type="text" autocomplete="off" spellcheck="false" value="${esc(value)}" placeholder="${esc(placeholder)}">
  <div class="actions"><button class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button><button id="pmOk" class="toolbtn primary">${L('Uložit', 'Save')}</button></div>
</div>`);
  const input = document.getElementById('pmInput');
  let confirmed = false;
  const confirm = () => {
    if (confirmed) return;
    confirmed = true;
    const text = input.value.trim();
    closeModal();
    if (text) action(text);
  };
  document.getElementById('pmOk').onclick = confirm;
  // The field confirms on Enter itself and marks the key handled, so the dialog's own Enter rule
  // does not confirm a second time.
  input.onkeydown = (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    confirm();
  };
  input.focus();
  input.select();
}
